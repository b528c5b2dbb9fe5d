; A demo product's installer that starts tobrin at the end of setup, built with NSIS (makensis).
; It installs for the user who runs it (no administrator rights): the product's program, tobrin.exe,
; tobrin.ini and the bonus program. On success it starts tobrin the way tobrin needs:
; - with the installed folder as its current folder: tobrin reads .\tobrin.ini of its current
;   folder, and Exec starts a program in $OUTDIR, which SetOutPath sets;
; - as the user who runs the setup, since the installer asks for no rights;
; - without waiting: Exec returns at once, so setup ends while tobrin (or its box) is still up.
;
;   makensis -DFILES=FOLDER [-DOUTFILE=SETUP.EXE] [-DSTART_PRODUCT] demo-product.nsi
;
; FILES: the folder that holds tobrin.exe, tobrin.ini, notice_receiver.exe (the product's program)
; and free-bonus.exe. START_PRODUCT: start the product's program instead, which starts tobrin with
; /M and /D and waits for its notice (here it notes the notice in %TEMP%\demo-product-notice.txt).
Unicode true
RequestExecutionLevel user
Name "Demo Product"
!ifdef OUTFILE
  OutFile "${OUTFILE}"
!else
  OutFile "demo-product-setup.exe"
!endif
InstallDir "$LOCALAPPDATA\Programs\Demo Product"
Page directory
Page instfiles

!ifndef FILES
  !error "give the folder of the files to install: makensis -DFILES=FOLDER demo-product.nsi"
!endif

Section "Demo Product"
  SetOutPath "$INSTDIR"
  File "${FILES}\tobrin.exe"
  File "${FILES}\tobrin.ini"
  File "${FILES}\notice_receiver.exe"
  SetOutPath "$INSTDIR\bonus"
  File "${FILES}\free-bonus.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"
SectionEnd

Function .onInstSuccess
  ; The current folder of the program Exec starts: the installed folder.
  SetOutPath "$INSTDIR"
!ifdef START_PRODUCT
  Exec '"$INSTDIR\notice_receiver.exe" tobrin.exe 7 "$TEMP\demo-product-notice.txt"'
!else
  Exec '"$INSTDIR\tobrin.exe"'
!endif
FunctionEnd

Section "Uninstall"
  ; tobrin writes no file: what setup put there is all there is.
  Delete "$INSTDIR\bonus\free-bonus.exe"
  RMDir "$INSTDIR\bonus"
  Delete "$INSTDIR\tobrin.exe"
  Delete "$INSTDIR\tobrin.ini"
  Delete "$INSTDIR\notice_receiver.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
