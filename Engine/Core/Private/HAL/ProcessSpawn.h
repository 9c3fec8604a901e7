// Starting child processes without a shell: argument splitting, spawning with redirected standard
// streams, and collecting exit codes.
#pragma once

#include "CoreTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace UE::Core::PlatformUtil
{
	// Splits a parameter text into words the way a POSIX shell splits quoted words, without any
	// expansion: blanks separate words; "..." groups (with \" \\ \$ \` escapes inside), '...' groups
	// literally, and a backslash outside quotes takes the next character literally. Nothing else
	// ($, ;, |, `...`, globs) has a meaning.
	std::vector<std::string> SplitArguments(std::string_view Params);

	struct FSpawnOptions
	{
		std::string Program;
		std::vector<std::string> Arguments; // not including the program name
		std::string WorkingDirectory;       // empty: the current one
		int StdinFd = -1;                   // -1: inherit
		int StdoutFd = -1;
		int StderrFd = -1;
		bool bNewSession = false;           // detached: own session, no controlling terminal
		bool bNullStdin = false;            // stdin from /dev/null when StdinFd is -1
	};

	// Starts the program (searched in PATH when the name has no '/'). Returns the process id, or -1
	// with OutError set when it could not be started.
	int SpawnProcess(const FSpawnOptions& Options, int& OutError);

	// Registry of children started here, so that an exit code stays readable after the child is reaped.
	// Returns true when the child has ended (its code in OutCode: exit status, or 128 + signal).
	bool PollChild(int Pid, bool bBlock, int32& OutCode);
	// Forgets a child; reaps it first when it has already ended.
	void ForgetChild(int Pid);

	// Runs the program to completion, collecting its standard output and error. Returns false when
	// it could not be started.
	bool RunAndCapture(const FSpawnOptions& Options, int32& OutCode, std::string& OutStdOut, std::string& OutStdErr);

	// Full path of a program found in PATH (or the name itself when it contains '/' and exists), or
	// empty.
	std::string FindInPath(const std::string& Program);
}
