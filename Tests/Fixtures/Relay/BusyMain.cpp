// Other programs keeping a machine's processors busy (a scene loading, a video call, a compile), for
// the benchmarks of a member on a busy machine: THREADS threads at the niceness it was started with
// spin until its input ends; it prints "busy" once they all run.
//   VornicTestBusy THREADS
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

int main(int Argc, char** Argv)
{
	const int Threads = Argc == 2 ? std::atoi(Argv[1]) : 0;
	if (Threads <= 0)
	{
		std::fprintf(stderr, "usage: %s THREADS\n", Argv[0]);
		return 2;
	}
	std::atomic<bool> bStop{false};
	std::atomic<int> Running{0};
	std::vector<std::thread> Spinners;
	for (int Index = 0; Index < Threads; ++Index)
	{
		Spinners.emplace_back([&bStop, &Running] {
			++Running;
			// Work the optimiser cannot drop, checking for the end now and then.
			volatile unsigned long long Sum = 0;
			while (!bStop.load(std::memory_order_relaxed))
			{
				for (int Step = 0; Step < 100000; ++Step)
				{
					Sum = Sum + unsigned(Step);
				}
			}
		});
	}
	while (Running.load() < Threads)
	{
		std::this_thread::yield();
	}
	std::cout << "busy" << std::endl;
	std::string Line;
	while (std::getline(std::cin, Line))
	{
	}
	bStop = true;
	for (std::thread& Spinner : Spinners)
	{
		Spinner.join();
	}
	return 0;
}
