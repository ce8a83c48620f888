@echo off
rem DOOM2.CMD: starts an installed DOOM II engine with the game data,
rem passing every argument on unchanged; cmd.exe finds it as DOOM2 in the
rem current folder or on PATH, so it goes beside portalix.exe.
rem
rem The engine: the program PORTALIX_ENGINE names (a name or a path), else
rem the first of chocolate-doom.exe, crispy-doom.exe, dsda-doom.exe and
rem gzdoom.exe; a name is looked for beside this file, in the current
rem folder, then on PATH.
rem The data: the file PORTALIX_IWAD names (a path, or a name looked for in
rem the folders below), else DOOM2.WAD from the current folder, DOOMWADDIR
rem or a folder of DOOMWADPATH (separated by semicolons), else freedoom2.wad
rem from those folders.
rem What is missing is said in one line, and nothing is started.
setlocal
set "here=%~dp0"
set "engine="
set "data="

if defined PORTALIX_ENGINE call :findProgram "%PORTALIX_ENGINE%"
if defined PORTALIX_ENGINE goto engineChosen
for %%E in (chocolate-doom.exe crispy-doom.exe dsda-doom.exe gzdoom.exe) do (
    if not defined engine call :findProgram %%E
)
:engineChosen
if not defined engine goto noEngine

if defined PORTALIX_IWAD call :findData "%PORTALIX_IWAD%"
if defined PORTALIX_IWAD goto dataChosen
call :findData DOOM2.WAD
if not defined data call :findData freedoom2.wad
:dataChosen
if not defined data goto noData

"%engine%" -iwad "%data%" %*
exit /b %ERRORLEVEL%

:noEngine
if defined PORTALIX_ENGINE (
    echo DOOM2: the engine PORTALIX_ENGINE names was not found: %PORTALIX_ENGINE% 1>&2
) else (
    echo DOOM2: no DOOM II engine found: chocolate-doom.exe or PORTALIX_ENGINE 1>&2
)
exit /b 1

:noData
if defined PORTALIX_IWAD (
    echo DOOM2: the game data PORTALIX_IWAD names was not found: %PORTALIX_IWAD% 1>&2
) else (
    echo DOOM2: no DOOM2.WAD here, in DOOMWADDIR or DOOMWADPATH, nor freedoom2.wad 1>&2
)
exit /b 1

rem A program, %1, beside this file, as given (the current folder, or a
rem path), or on PATH; a name without its .exe is found too.
:findProgram
for %%N in ("%~1" "%~1.exe") do (
    if not defined engine if exist "%here%%%~N" set "engine=%here%%%~N"
    if not defined engine if exist "%%~N" set "engine=%%~fN"
    if not defined engine if not "%%~$PATH:N"=="" set "engine=%%~$PATH:N"
)
goto :eof

rem A data file, %1, as given (the current folder, or a path), else in
rem DOOMWADDIR or a folder of DOOMWADPATH.
:findData
if exist "%~1" set "data=%~f1"
if not defined data if defined DOOMWADDIR if exist "%DOOMWADDIR%\%~1" set "data=%DOOMWADDIR%\%~1"
if defined data goto :eof
if not defined DOOMWADPATH goto :eof
for %%D in ("%DOOMWADPATH:;=" "%") do (
    if not defined data if not "%%~D"=="" if exist "%%~D\%~1" set "data=%%~D\%~1"
)
goto :eof
