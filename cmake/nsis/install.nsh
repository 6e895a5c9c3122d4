; What the installer does beyond copying the program: written here, not in
; CMake strings, because CPack escapes quotes and backslashes in those.
DetailPrint 'Put the seven tables in %APPDATA%\Zelvaro, or beside the program: $INSTDIR'
; "Open with Zelvaro" for .rp3 files, in the hive the installer installs for
; (SHCTX: all users when an administrator installs, else the user's own).
WriteRegStr SHCTX "Software\Classes\Zelvaro.rp3" "" "Zelvaro save file"
WriteRegStr SHCTX "Software\Classes\Zelvaro.rp3\DefaultIcon" "" "$INSTDIR\zelvaro.exe,0"
WriteRegStr SHCTX "Software\Classes\Zelvaro.rp3\shell\open\command" "" '"$INSTDIR\zelvaro.exe" "%1"'
WriteRegStr SHCTX "Software\Classes\.rp3\OpenWithProgids" "Zelvaro.rp3" ""
WriteRegStr SHCTX "Software\Classes\Applications\zelvaro.exe" "FriendlyAppName" "Zelvaro"
WriteRegStr SHCTX "Software\Classes\Applications\zelvaro.exe\SupportedTypes" ".rp3" ""
WriteRegStr SHCTX "Software\Classes\Applications\zelvaro.exe\shell\open\command" "" '"$INSTDIR\zelvaro.exe" "%1"'
; SHCNE_ASSOCCHANGED: Explorer reads the associations again.
System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
