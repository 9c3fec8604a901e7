// Relay frames as a room's machines and a lobby member receive them: each line of the input is one
// text frame. A room of a host and a guest (joined through an in-process relay, each with nodes that
// frames may name) hands every frame to the relay socket's reader of frame text (a pose first to the
// raw pose hook) and then to each machine's room session as if the other machine sent it; the
// lobby's collaboration manager handles it as from the lobby's host. What the machines send in
// answer is delivered, and the machines run a frame after each. Afterwards the guest still builds
// its own well-formed snapshot.
#include "RoomMachines.h"

#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Engine/GameInstance.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Rest/VornicRestAPI.h"
#include "UObject/UObjectGlobals.h"
#include "WebServiceStandIn.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace VornicRoomTests;

namespace
{
// Frames of one input beyond this are left out, so that one input stays quick.
constexpr int32 MaxFrames = 32;

const TCHAR* const LobbyGuid = TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0");
const TCHAR* const LobbyHostGuid = TEXT("6f9619ff-8b86-d011-b42d-00c04fc964ff");

FTestWorld* Engine = nullptr;
VornicTest::FWebServiceStandIn* Service = nullptr;

TSharedPtr<FJsonObject> Frame(const FString& Text, int32 From)
{
	const TSharedPtr<FJsonObject> Message = VornicCollab::FromRelayText(Text);
	if (Message.IsValid())
	{
		Message->SetNumberField(TEXT("from"), From);
	}
	return Message;
}

// The lobby as a guest (peer 3) sees it: its host is user 7 at relay peer 1.
UVornicCollabManager* LobbyMember()
{
	UVornicCollabManager* Manager = Engine->GetGameInstance()->GetSubsystem<UVornicCollabManager>();
	Manager->LobbyGuid = LobbyGuid;
	Manager->HostUserGuid = LobbyHostGuid;
	Manager->Members.Reset();
	FVornicCollabMember Host;
	Host.UserGuid = LobbyHostGuid;
	Host.UserId = 7;
	Manager->Members.Add(LobbyHostGuid, Host);
	Manager->HandleLobbyMessage(
		VornicCollab::FromJson(TEXT(R"({"t":"welcome","id":3,"peers":[{"id":1,"uid":7,"verified":true,"name":"Host"},{"id":2,"uid":9,"name":"Eve"}]})"))
			.ToSharedRef());
	return Manager;
}

void HandleFrames(const uint8_t* Data, size_t Size)
{
	FViewerMachine Host(Engine->GetGameInstance(), 1, true);
	FViewerMachine Guest(Engine->GetGameInstance(), 2, false);
	for (uint32 Seed = 1; Seed <= 3; ++Seed)
	{
		Host.Node(Seed);
		Guest.Node(Seed);
	}
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Guest});
	UVornicCollabManager* Lobby = LobbyMember();

	const char* Text = reinterpret_cast<const char*>(Data);
	size_t Start = 0;
	for (int32 Count = 0; Start <= Size && Count < MaxFrames; ++Count)
	{
		size_t End = Start;
		while (End < Size && Text[End] != '\n')
		{
			++End;
		}
		const FString Line(FUTF8ToTCHAR(Text + Start, int32(End - Start)).Get());
		Start = End + 1;
		if (!Guest.Session->TakeRawPose(ReadAsTheIntake(Line)))
		{
			if (const TSharedPtr<FJsonObject> ToGuest = Frame(Line, Host.PeerId))
			{
				Guest.Session->HandleMessage(ToGuest.ToSharedRef());
			}
		}
		if (const TSharedPtr<FJsonObject> ToHost = Frame(Line, Guest.PeerId))
		{
			Host.Session->HandleMessage(ToHost.ToSharedRef());
		}
		if (const TSharedPtr<FJsonObject> ToLobby = Frame(Line, 1))
		{
			Lobby->HandleLobbyMessage(ToLobby.ToSharedRef());
		}
		Relay.Deliver();
		FPlatformTime::AdvanceManualClock(1.0 / 60.0);
		Host.Frame();
		Guest.Frame();
	}
	if (!Guest.Session->BuildSnapshot()->HasField(TEXT("ctr")))
	{
		std::fprintf(stderr, "the guest builds no snapshot after the frames\n");
		std::abort();
	}
	Lobby->LobbyGuid.Empty();
	Lobby->Members.Reset();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// What a lobby asks of the web service stays on this machine and fails.
	Service = new VornicTest::FWebServiceStandIn();
	Service->SetAnswerForAll(404, R"({"status":false})");
	FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service->Origin().c_str()));
	Engine = new FTestWorld(ViewerInstance());
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	HandleFrames(Data, Size);
	// The machines' worlds are gone; their objects go as they go at the end of an engine frame.
	CollectGarbage();
	return 0;
}
