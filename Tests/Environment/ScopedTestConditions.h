// Conditions a test sets for its own scope, put back when the scope ends: the process locale (a
// desktop session's locale reaches a process that asks for it, with its decimal comma) and a file
// size limit under which a write fails part-way, as it does on a full disk (also for root, whom
// folder permissions do not stop).
#pragma once

#include <clocale>
#include <csignal>
#include <string>

#include <sys/resource.h>

namespace VornicTest
{

class ScopedLocale
{
public:
	explicit ScopedLocale(const char* Name = "de_DE.UTF-8")
	{
		const char* Previous = std::setlocale(LC_ALL, nullptr);
		Saved = Previous != nullptr ? Previous : "C";
		bSet = std::setlocale(LC_ALL, Name) != nullptr;
	}
	~ScopedLocale() { std::setlocale(LC_ALL, Saved.c_str()); }
	ScopedLocale(const ScopedLocale&) = delete;
	ScopedLocale& operator=(const ScopedLocale&) = delete;

	// False when the locale is not installed; the test then skips.
	bool IsSet() const { return bSet; }

private:
	std::string Saved;
	bool bSet = false;
};

class ScopedFileSizeLimit
{
public:
	explicit ScopedFileSizeLimit(rlim_t Bytes)
	{
		// Past the limit a write fails with EFBIG instead of ending the process.
		PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
		getrlimit(RLIMIT_FSIZE, &Previous);
		rlimit Limit = Previous;
		Limit.rlim_cur = Bytes;
		setrlimit(RLIMIT_FSIZE, &Limit);
	}
	~ScopedFileSizeLimit()
	{
		setrlimit(RLIMIT_FSIZE, &Previous);
		std::signal(SIGXFSZ, PreviousHandler);
	}
	ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
	ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
	rlimit Previous{};
	void (*PreviousHandler)(int) = SIG_DFL;
};

} // namespace VornicTest
