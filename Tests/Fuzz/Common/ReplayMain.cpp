// The main of a fuzz target's replay program (the builds without libFuzzer): every file named on the
// command line, and every file of each folder named there (in name order), goes through the target
// once, as libFuzzer would hand it over. Each input's name is printed before it runs, so an input that
// crashes, trips a sanitizer or a target's own check is named by the last line; an input whose allocation is out of
// proportion to it (one block above the cap, or the process's peak size above its cap) fails it too,
// as the fuzzer's -malloc_limit_mb and -rss_limit_mb would.
//
// Usage: <replay program> [--malloc-limit-mb N] [--rss-limit-mb N] <file or folder>...
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* Argc, char*** Argv);

namespace
{
size_t GMallocLimit = 0;
const char* GCurrentInput = "";

// Under AddressSanitizer its allocator enforces the cap (max_allocation_size_mb, set below); under
// ThreadSanitizer, which owns malloc too, there is none; otherwise malloc and its kin are wrapped
// here and a block above the cap aborts.
#if defined(__SANITIZE_ADDRESS__)
#define VORNIC_REPLAY_UNDER_ASAN 1
#elif defined(__SANITIZE_THREAD__) || defined(VORNIC_REPLAY_THREAD_SANITIZER)
#define VORNIC_REPLAY_UNDER_TSAN 1
#endif

long PeakRssMb()
{
	rusage Usage{};
	getrusage(RUSAGE_SELF, &Usage);
	return Usage.ru_maxrss / 1024;
}

std::vector<std::filesystem::path> Inputs(const std::vector<std::string>& Args)
{
	std::vector<std::filesystem::path> Out;
	for (const std::string& Arg : Args)
	{
		if (std::filesystem::is_directory(Arg))
		{
			std::vector<std::filesystem::path> Files;
			for (const auto& Entry : std::filesystem::recursive_directory_iterator(Arg))
			{
				if (Entry.is_regular_file())
				{
					Files.push_back(Entry.path());
				}
			}
			std::sort(Files.begin(), Files.end());
			Out.insert(Out.end(), Files.begin(), Files.end());
		}
		else
		{
			Out.emplace_back(Arg);
		}
	}
	return Out;
}
} // namespace

#ifdef VORNIC_REPLAY_UNDER_ASAN
extern "C" const char* __asan_default_options()
{
	// Read before main: the cap of the replay's command line cannot reach it, so the default cap is
	// built in; ASAN_OPTIONS may still lower or raise it.
	return "max_allocation_size_mb=" VORNIC_REPLAY_MALLOC_LIMIT_MB ":allocator_may_return_null=0";
}
#elif !defined(VORNIC_REPLAY_UNDER_TSAN)
namespace
{
[[noreturn]] void TooLarge(size_t Bytes)
{
	// No allocation here: the message goes straight to the descriptor.
	char Line[512];
	const int Length = std::snprintf(Line, sizeof(Line), "replay: %s: an allocation of %zu bytes exceeds the cap of %zu bytes\n",
		GCurrentInput, Bytes, GMallocLimit);
	if (Length > 0)
	{
		[[maybe_unused]] const ssize_t Written = write(2, Line, size_t(std::min(Length, int(sizeof(Line) - 1))));
	}
	std::abort();
}
} // namespace

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

extern "C" void* malloc(size_t Bytes)
{
	if (GMallocLimit != 0 && Bytes > GMallocLimit)
	{
		TooLarge(Bytes);
	}
	return __libc_malloc(Bytes);
}

extern "C" void* calloc(size_t Count, size_t Bytes)
{
	if (GMallocLimit != 0 && Bytes != 0 && Count > GMallocLimit / Bytes)
	{
		TooLarge(Count * Bytes);
	}
	return __libc_calloc(Count, Bytes);
}

extern "C" void* realloc(void* Block, size_t Bytes)
{
	if (GMallocLimit != 0 && Bytes > GMallocLimit)
	{
		TooLarge(Bytes);
	}
	return __libc_realloc(Block, Bytes);
}
#endif

int main(int Argc, char** Argv)
{
	long RssLimitMb = 0;
	size_t MallocLimitMb = size_t(std::strtoul(VORNIC_REPLAY_MALLOC_LIMIT_MB, nullptr, 10));
	std::vector<std::string> Args;
	for (int Index = 1; Index < Argc; ++Index)
	{
		const std::string Arg = Argv[Index];
		if (Arg == "--malloc-limit-mb" && Index + 1 < Argc)
		{
			MallocLimitMb = size_t(std::strtoul(Argv[++Index], nullptr, 10));
		}
		else if (Arg == "--rss-limit-mb" && Index + 1 < Argc)
		{
			RssLimitMb = long(std::strtoul(Argv[++Index], nullptr, 10));
		}
		else
		{
			Args.push_back(Arg);
		}
	}
	if (Args.empty())
	{
		std::fprintf(stderr, "usage: %s [--malloc-limit-mb N] [--rss-limit-mb N] <file or folder>...\n", Argv[0]);
		return 2;
	}
	if (LLVMFuzzerInitialize)
	{
		LLVMFuzzerInitialize(&Argc, &Argv);
	}
	const std::vector<std::filesystem::path> Files = Inputs(Args);
	if (Files.empty())
	{
		std::fprintf(stderr, "replay: no inputs\n");
		return 1;
	}
	GMallocLimit = MallocLimitMb << 20;
	size_t Replayed = 0;
	for (const std::filesystem::path& File : Files)
	{
		std::ifstream Stream(File, std::ios::binary);
		const std::vector<char> Bytes{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
		if (!Stream.good() && !Stream.eof())
		{
			std::fprintf(stderr, "replay: cannot read %s\n", File.c_str());
			return 1;
		}
		const std::string Name = File.string();
		GCurrentInput = Name.c_str();
		std::fprintf(stderr, "replay: %s\n", GCurrentInput);
		// A copy of exactly the input's size, so that a read past its end is one the sanitizer sees.
		uint8_t* Copy = static_cast<uint8_t*>(std::malloc(std::max<size_t>(Bytes.size(), 1)));
		std::memcpy(Copy, Bytes.data(), Bytes.size());
		LLVMFuzzerTestOneInput(Copy, Bytes.size());
		std::free(Copy);
		if (RssLimitMb > 0 && PeakRssMb() > RssLimitMb)
		{
			std::fprintf(stderr, "replay: %s: the process grew to %ld MB, above the cap of %ld MB\n", GCurrentInput, PeakRssMb(), RssLimitMb);
			return 1;
		}
		GCurrentInput = "";
		++Replayed;
	}
	std::printf("replay: %zu inputs handled\n", Replayed);
	return 0;
}
