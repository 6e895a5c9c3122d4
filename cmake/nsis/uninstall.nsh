; Takes back what install.nsh wrote; .rp3 itself goes only when nothing else uses it.
; CPack's uninstaller removes Software\Zelvaro\Zelvaro but leaves the vendor's key;
; both are ours alone.
DeleteRegKey SHCTX "Software\Zelvaro"
DeleteRegKey SHCTX "Software\Classes\Zelvaro.rp3"
DeleteRegKey SHCTX "Software\Classes\Applications\zelvaro.exe"
DeleteRegValue SHCTX "Software\Classes\.rp3\OpenWithProgids" "Zelvaro.rp3"
DeleteRegKey /ifempty SHCTX "Software\Classes\.rp3\OpenWithProgids"
DeleteRegKey /ifempty SHCTX "Software\Classes\.rp3"
System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
