// Messages of the engine's network layer as a dedicated server takes them from one client: the input
// is that client's stream as the TCP transport frames it (a 4-byte length before each message), its
// hello, its join and its remote calls with their parameters. A server of the network tests' map,
// with a client already joined beside it, accepts the fuzzer's connection as the transport hands
// over an accepted one and takes one message each frame; once the fuzzer's client has a controller
// it owns an actor with a sub-object and a component and drives a character, as a joined client
// would. Afterwards the connection ends, and the other client still gets the server's changes.
//
// VORNIC_NET_RECORD=<folder> writes the seeds instead: what a real client sent in a recorded session.
#include "NetFrames.h"

#include "Engine/World.h"
#include "LoopbackNetDriver.h"
#include "NetTestTypes.h"
#include "Tests/NetTestSession.h"

#include <cstdio>
#include <cstdlib>

using namespace VornicNetFuzz;

namespace
{
[[noreturn]] void Fail(const char* What)
{
	std::fprintf(stderr, "%s\n", What);
	std::abort();
}

// The server's controller of the fuzzer's connection, once it has joined.
APlayerController* ControllerOf(UGameNetDriver* Server, const FNetLink* Link)
{
	for (UNetConnection* Base : Server->ClientConnections)
	{
		UGameNetConnection* Connection = Cast<UGameNetConnection>(Base);
		if (Connection != nullptr && Connection->Link.Get() == Link)
		{
			return Connection->PlayerController;
		}
	}
	return nullptr;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	RecordSeedsIfAsked(ESide::ToServer);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const TArray<TArray<uint8>> Messages = SplitFrames(Data, Size);
	TUniquePtr<FNetTestSession> Session = MakeSession(1, true);
	const FScene Scene = SpawnScene(Session->GetServerWorld());
	if (!Session->ConnectClient(0))
	{
		Fail("the bystander client could not join");
	}
	UGameNetDriver* Server = Session->GetServerNetDriver();
	const TSharedRef<FFeed> Feed = MakeShared<FFeed>();
	TUniquePtr<FNetLink> Link = MakeFeedLink(Feed, TEXT("fuzz-client"));
	const FNetLink* LinkAddress = Link.Get();
	Session->GetServerDriver()->AddIncomingLink(MoveTemp(Link));
	bool bGiven = false;
	for (const TArray<uint8>& Message : Messages)
	{
		if (Feed->bClosed)
		{
			break;
		}
		Feed->Ready.Add(Message);
		Session->Tick();
		if (!bGiven && !Feed->bClosed)
		{
			if (APlayerController* Controller = ControllerOf(Server, LinkAddress))
			{
				GiveOwnedThings(Controller);
				bGiven = true;
			}
		}
	}
	Feed->bClosed = true;
	Session->TickFrames(2);

	Scene.Shared->Counter = 1234567;
	Session->TickFrames(2);
	const ANetTestActor* Copy = Session->FindClientCopy(0, Scene.Shared);
	if (Copy == nullptr || Copy->Counter != 1234567)
	{
		Fail("the other client no longer gets the server's changes");
	}
	return 0;
}
