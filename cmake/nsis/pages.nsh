; The installer's pages: the MIT licence shown with Next (it asks for no
; agreement), and the last page naming the table folder, offering to open
; it and to start Zelvaro.
!define MUI_STARTMENUPAGE_DEFAULTFOLDER "Zelvaro"
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Zelvaro is free software under the MIT licence: it asks nothing of you to use it."
!define MUI_FINISHPAGE_TEXT "Zelvaro reads the seven signature tables (.sig) from your table folder, %APPDATA%\Zelvaro.$\r$\n$\r$\nNo tables yet? Start Zelvaro, right-click the file list and choose $\"Make tables from saves...$\": it walks you through 101 saves of the game and makes all seven. README-tables.txt in the program's folder says more."
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the table folder"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenTableFolder

Function OpenTableFolder
  SetShellVarContext current
  CreateDirectory "$APPDATA\Zelvaro"
  ExecShell "open" "$APPDATA\Zelvaro"
FunctionEnd
