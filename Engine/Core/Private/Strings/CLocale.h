// The "C" locale for number printing and parsing, whatever locale the process has set.
#pragma once

#include <locale.h>

namespace UE::Core::Private
{
	// A process-wide "C" locale object, created on first use.
	locale_t GetCLocale();

	// Switches the calling thread to the "C" locale for the scope's lifetime.
	class FScopedCLocale
	{
	public:
		FScopedCLocale() : Previous(uselocale(GetCLocale())) {}
		~FScopedCLocale() { uselocale(Previous); }
		FScopedCLocale(const FScopedCLocale&) = delete;
		FScopedCLocale& operator=(const FScopedCLocale&) = delete;

	private:
		locale_t Previous;
	};
}
