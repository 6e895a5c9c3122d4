; The installer's pages in Zelvaro's own words: what it installs, the MIT
; License shown with Next (it asks for no agreement), the last page naming
; the table folder, offering to open it and to start Zelvaro, and the
; uninstaller saying what stays.
!define MUI_STARTMENUPAGE_DEFAULTFOLDER "Zelvaro"
BrandingText " "  ; no "Nullsoft Install System" line on every page
!define MUI_WELCOMEPAGE_TEXT "This installs Zelvaro, which shows the car setup a save of the game holds, and zelvaro-cli, its command-line companion.\r\n\r\nIt changes no system file, and needs no restart.\r\n\r\nClick Next to continue."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Zelvaro is free software under the MIT License: it asks nothing of you to use it."
; The welcome and finish texts go through InstallOptions' settings file, as
; the Modern UI 1 that CPack uses writes them: a new line there is \r\n
; as two characters each, which InstallOptions turns into one; a real one
; would end the text.
; Room for the text beside the two check boxes.
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_TEXT "Zelvaro reads its seven tables (.sig) from %APPDATA%\Zelvaro.\r\n\r\nNo tables yet? In Zelvaro, right-click the file list and choose $\"Make tables from saves...$\": it makes all seven from 101 of your saves."
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Zelvaro will be removed. Your tables and samples in %APPDATA%\Zelvaro stay: delete that folder yourself if you no longer want them."
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the table folder"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenTableFolder

Function OpenTableFolder
  SetShellVarContext current
  CreateDirectory "$APPDATA\Zelvaro"
  ExecShell "open" "$APPDATA\Zelvaro"
FunctionEnd
