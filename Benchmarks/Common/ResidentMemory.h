// The memory this process holds in RAM now, for benchmarks that report what a piece of work keeps.
#pragma once

#include <cstdio>
#include <unistd.h>

namespace BenchMemory
{
	inline double ResidentMegabytes()
	{
		long Pages = 0;
		long Resident = 0;
		if (FILE* Statm = std::fopen("/proc/self/statm", "r"))
		{
			if (std::fscanf(Statm, "%ld %ld", &Pages, &Resident) != 2)
			{
				Resident = 0;
			}
			std::fclose(Statm);
		}
		return double(Resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
	}
}
