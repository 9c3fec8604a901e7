#include "CoreTypes.h"

#include <cstdio>
#include <cstdlib>

namespace UE::Core::Private
{
	void OnAssertionFailed(const char* Expr, const char* File, int Line, const char* Message)
	{
		std::fprintf(stderr, "Assertion failed: %s [%s:%d] %s\n", Expr, File, Line, Message);
		std::fflush(stderr);
		std::abort();
	}

	bool OnEnsureFailed(const char* Expr, const char* File, int Line, const char* Message)
	{
		std::fprintf(stderr, "Ensure condition failed: %s [%s:%d] %s\n", Expr, File, Line, Message);
		return false;
	}
}
