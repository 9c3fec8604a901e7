// Messages of the engine's network layer as a joining client takes them from its server: the input is
// the server's stream as the TCP transport frames it (a 4-byte length before each message), its
// welcome naming the map, the actors it opens, updates and closes with their values and
// sub-objects, and its remote calls with their parameters. A client of the network tests' types
// connects to the fuzzer, which plays the server and hands over one message each frame (a welcome
// loads the map within its frame); afterwards the connection ends.
//
// VORNIC_NET_RECORD=<folder> writes the seeds instead: what a real server sent to a client in a
// recorded session.
#include "NetFrames.h"

#include "Engine/World.h"
#include "NetFuzzDriver.h"
#include "Tests/NetTestSession.h"

#include <cstdio>
#include <cstdlib>

using namespace VornicNetFuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	RecordSeedsIfAsked(ESide::ToClient);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const TArray<TArray<uint8>> Messages = SplitFrames(Data, Size);
	const TSharedRef<FFeed> Feed = MakeShared<FFeed>();
	ClientLinkHook() = [Feed](TUniquePtr<FNetLink>) { return MakeFeedLink(Feed, TEXT("fuzz-server")); };
	{
		TUniquePtr<FNetTestSession> Session = MakeSession(1, false);
		Session->StartConnect(0);
		for (const TArray<uint8>& Message : Messages)
		{
			if (Feed->bClosed)
			{
				break;
			}
			Feed->Ready.Add(Message);
			Session->Tick();
		}
		Feed->bClosed = true;
		Session->TickFrames(2);
		if (Session->GetClientWorld(0) == nullptr)
		{
			std::fprintf(stderr, "the client has no world after its server went away\n");
			std::abort();
		}
	}
	ClientLinkHook() = nullptr;
	return 0;
}
