@echo off
rem DOOM2.CMD: the game starter beside portalix.exe, which cmd.exe finds
rem as DOOM2. It hands every argument to portalix-doom2.exe beside it,
rem which chooses the engine and the game data, expands a parameter file,
rem finds the PWADs, leaves out what an engine fails on and says how a
rem failed game ended. The program has a name of its own: cmd.exe takes a
rem DOOM2.EXE before DOOM2.CMD, and the DOS game may keep one here.
"%~dp0portalix-doom2.exe" %*
exit /b %ERRORLEVEL%
