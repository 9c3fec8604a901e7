// Prints the build's version and the engine modules compiled into it.
#include <cstdio>
#include <cstring>

// Prints the version, build type and comma-separated module list compiled in as macros, or a usage
// text for --help or -h.
int main(int argc, char** argv)
{
	for (int i = 1; i < argc; ++i)
	{
		if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
		{
			std::printf("Usage: VornicBuildInfo\nPrints the build version and its engine modules.\n");
			return 0;
		}
	}
	std::printf("Vornic build %s (%s)\n", VORNIC_VERSION, VORNIC_BUILD_TYPE);
	std::printf("Engine modules:\n");
	const char* List = VORNIC_ENGINE_MODULE_LIST;
	const char* Start = List;
	for (const char* P = List;; ++P)
	{
		if (*P == ',' || *P == '\0')
		{
			// Skips empty names: "A,,B" prints A and B. The terminator ends the last name too.
			if (P > Start)
			{
				std::printf("  %.*s\n", static_cast<int>(P - Start), Start);
			}
			if (*P == '\0')
			{
				break;
			}
			Start = P + 1;
		}
	}
	return 0;
}
