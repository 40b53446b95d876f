@echo off
rem felt-bulletins.cmd: the nightly bulletins of the Velvet Felt door.
rem Runs feltrank in the door's directory with its standard input from NUL,
rem so that a failure never waits for a key. Prints nothing and ends with
rem exit status 0 when feltrank succeeds. When it fails, appends the date
rem and time, feltrank's failure report and its diagnostic to the log, and
rem ends with feltrank's exit status, which the Task Scheduler shows as the
rem task's last result. felt-manual.txt, section 4, says how to schedule it.
setlocal

rem ---- Settings ----------------------------------------------------------
rem The door's directory, which holds PLAYERIN.DAT: this script's own
rem directory unless you name another, such as C:\BBS\DOORS\FELT.
set "FELT_DOOR_DIRECTORY=%~dp0"
rem The configuration file, as you would give it to feltrank.
set "FELT_CONFIG=felt.cfg"
rem The log that a failure is appended to, in the door's directory unless
rem the path says otherwise.
set "FELT_FAILURE_LOG=felt-bulletins.log"
rem The drives of a configuration written on the game's own machine, for
rem example (remove the "rem"):
rem set "FELT_DRIVE_C=D:\GAMES\OLDBBS"
rem ------------------------------------------------------------------------

rem feltrank.exe beside this script, or else on the PATH.
set "FELTRANK_EXE=feltrank.exe"
if exist "%~dp0feltrank.exe" set "FELTRANK_EXE=%~dp0feltrank.exe"

rem No parentheses around the paths below: a directory such as
rem "Program Files (x86)" would end them early. "(call )" clears ERRORLEVEL,
rem which a cd that succeeds leaves as it was.
(call )
cd /d "%FELT_DOOR_DIRECTORY%" 2>nul
if errorlevel 1 goto no_door_directory
rem The report goes to standard output and the diagnostic to standard
rem error: both are kept aside, and reach the log only when feltrank fails.
"%FELTRANK_EXE%" "%FELT_CONFIG%" <NUL >"%FELT_FAILURE_LOG%.run" 2>&1
set FELT_STATUS=%ERRORLEVEL%
if "%FELT_STATUS%"=="0" goto succeeded
>>"%FELT_FAILURE_LOG%" echo %DATE% %TIME% felt-bulletins: feltrank %FELT_CONFIG% failed with exit status %FELT_STATUS% in %CD%:
type "%FELT_FAILURE_LOG%.run" >>"%FELT_FAILURE_LOG%" 2>nul
del "%FELT_FAILURE_LOG%.run" 2>nul
exit /b %FELT_STATUS%

:succeeded
del "%FELT_FAILURE_LOG%.run" 2>nul
exit /b 0

rem The log is then beside this script, unless its path says otherwise.
:no_door_directory
cd /d "%~dp0"
>>"%FELT_FAILURE_LOG%" echo %DATE% %TIME% felt-bulletins: cannot enter the door's directory %FELT_DOOR_DIRECTORY%
exit /b 1
