// Look-alikes that took the host's places and leave. On the test relay (in this process), 256 plain
// machines and then 8 guests naming the host's account are in a room before the host comes; then
// the newcomer Bob. On a relay that lists peers as they say, the 8 take the places Bob's welcome
// keeps for the host, which it leaves out, and two peers of the host's account cannot be told apart.
// Then the 8 leave. Rows: "host_known_after_lookalikes_leave_s", from their leaving until Bob lists
// the host and takes it for the host (goal: 1; -1 when not within 30 s), and "newcomer_left" (goal:
// 0), whether Bob left (the lobby, or the room) by 15 s after that, or by the end of the wait. The
// newcomer is a viewer's room session ("lobby" 0) or a lobby member ("lobby" 1), on the real clock,
// one engine frame every 1/60 s; on a relay that checks the host's token ("checks_tokens" 1), which
// gives the 8 no place of the host's, or on one that lists peers as they say (0). It fails unless the
// crowd, the host and Bob were welcomed, and Bob's welcome left the host out on a relay that lists.
#include "../../Source/VornicRIZiziri/Tests/RoomClock/RoomMachines.h"

#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Containers/Ticker.h"
#include "Engine/GameInstance.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicLoginManager.h"
#include "Rest/VornicRestAPI.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
	const TCHAR* const LookAlikeRoom = TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f1");
	const TCHAR* const HostGuid = TEXT("a1b2c3d4-0000-4000-8000-000000000001");
	constexpr int64 HostAccount = 42;
	constexpr int32 Plain = 256;
	constexpr int32 LookAlikes = 8;
	constexpr double Interval = 1.0 / 60.0;

	// The newcomer and the host, as room sessions or as lobby members; Frame runs one engine frame.
	class FNewcomerAndHost
	{
	public:
		virtual ~FNewcomerAndHost() = default;
		// One engine frame of the game thread, the machines' own among it.
		void Frame()
		{
			GFrameCounter.fetch_add(1);
			FGameThreadQueue::RunFrame();
			FTSTicker::GetCoreTicker().Tick(float(Interval));
			FrameMachines();
			FGameThreadQueue::WaitForWork(Interval);
		}
		virtual void FrameMachines() {}
		virtual int32 HostPeer() const = 0;
		virtual int32 BobPeer() const = 0;
		virtual bool BobListsHost() const = 0;
		virtual bool BobKnowsHost() const = 0;
		virtual bool BobLeft() const = 0;
		virtual void StartHost() = 0;
		virtual void StartBob() = 0;

		bool RunUntil(const std::function<bool()>& Done, double Seconds)
		{
			return VornicTests::RunFramesUntil(Done, [this] { Frame(); }, Seconds);
		}
	};

	FVornicCollabSceneTicket RoomTicket(bool bHost, const TCHAR* Name, int64 UserId)
	{
		FVornicCollabSceneTicket Ticket = VornicRoomTests::LaunchTicket(bHost, LookAlikeRoom);
		Ticket.DisplayName = Name;
		Ticket.LobbyGuid = TEXT("look-alike-lobby");
		Ticket.UserId = UserId;
		Ticket.HostUserId = HostAccount;
		return Ticket;
	}

	class FRoomSessions final : public FNewcomerAndHost
	{
	public:
		explicit FRoomSessions(UGameEngine* InEngine) : Engine(InEngine) {}

		void FrameMachines() override
		{
			for (const std::unique_ptr<VornicRoomTests::FViewerMachine>& Machine : Machines)
			{
				Machine->Frame();
			}
		}
		int32 HostPeer() const override { return Host ? Host->Session->MyPeerId : -1; }
		int32 BobPeer() const override { return Bob ? Bob->Session->MyPeerId : -1; }
		bool BobListsHost() const override { return Bob && Bob->Session->Peers.Contains(HostPeer()); }
		bool BobKnowsHost() const override { return BobListsHost() && HostPeer() != -1 && Bob->Session->HostPeerId == HostPeer(); }
		bool BobLeft() const override { return Bob && Bob->Session->IsLeft(); }
		void StartHost() override { Host = Start(RoomTicket(true, TEXT("Host"), HostAccount)); }
		void StartBob() override { Bob = Start(RoomTicket(false, TEXT("Bob"), 8)); }

	private:
		VornicRoomTests::FViewerMachine* Start(const FVornicCollabSceneTicket& Ticket)
		{
			Machines.push_back(std::make_unique<VornicRoomTests::FViewerMachine>(Engine, int32(Machines.size()), Ticket));
			VornicRoomTests::FViewerMachine& Machine = *Machines.back();
			Machine.Session->OnWorldBeginPlay(*Machine.Machine.World);
			Machine.Machine.GameState->SceneStartDelegate.Broadcast();
			return &Machine;
		}

		UGameEngine* Engine;
		std::vector<std::unique_ptr<VornicRoomTests::FViewerMachine>> Machines;
		VornicRoomTests::FViewerMachine* Host = nullptr;
		VornicRoomTests::FViewerMachine* Bob = nullptr;
	};

	// A lobby member's game instance, signed in, in the lobby whose host is HostAccount.
	struct FLobbyMember
	{
		FLobbyMember(UGameEngine* Engine, const FString& UserGuid, int64 UserId, const FString& Name)
		{
			Instance = NewObject<UGameInstance>(reinterpret_cast<UObject*>(Engine));
			Instance->Init();
			UVornicLoginManager* Login = Instance->GetSubsystem<UVornicLoginManager>();
			Login->SetSignedInUser(true, Name + TEXT("@example.com"), Name, TOptional<FDataOrganizationInfo>(), UserGuid);
			Login->UserId = UserGuid;
			Login->GetUserInfo()->UserId = int32(UserId);
			Manager = Instance->GetSubsystem<UVornicCollabManager>();
			Manager->LobbyGuid = LookAlikeRoom;
			Manager->HostUserGuid = HostGuid;
			Manager->bIsHost = UserGuid == HostGuid;
			FVornicCollabMember Host;
			Host.UserGuid = HostGuid;
			Host.UserId = HostAccount;
			Manager->Members.Add(HostGuid, Host);
			Manager->OpenLobbySocket();
		}
		~FLobbyMember()
		{
			Manager->LeaveLobbyImpl(true, nullptr, false);
			Instance->Shutdown();
		}

		UGameInstance* Instance = nullptr;
		UVornicCollabManager* Manager = nullptr;
	};

	class FLobbyMembers final : public FNewcomerAndHost
	{
	public:
		explicit FLobbyMembers(UGameEngine* InEngine) : Engine(InEngine) {}

		int32 HostPeer() const override { return Host ? Host->Manager->MyPeerId : -1; }
		int32 BobPeer() const override { return Bob ? Bob->Manager->MyPeerId : -1; }
		bool BobListsHost() const override { return Bob && HostPeer() != -1 && Bob->Manager->IsListedPeer(HostPeer()); }
		bool BobKnowsHost() const override { return BobListsHost() && Bob->Manager->HostPeerId == HostPeer(); }
		bool BobLeft() const override { return Bob && !Bob->Manager->IsInLobby(); }
		void StartHost() override { Host = std::make_unique<FLobbyMember>(Engine, HostGuid, HostAccount, TEXT("Host")); }
		void StartBob() override { Bob = std::make_unique<FLobbyMember>(Engine, TEXT("a1b2c3d4-0000-4000-8000-000000000008"), 8, TEXT("Bob")); }

	private:
		UGameEngine* Engine;
		std::unique_ptr<FLobbyMember> Host;
		std::unique_ptr<FLobbyMember> Bob;
	};

	// The web service that checks the host's token for the relay and answers the lobby's seats.
	struct FLookAlikeService
	{
		FLookAlikeService()
		{
			Service.AddAccount("host-token", TCHAR_TO_UTF8(HostGuid), "Host", "host@example.com", HostAccount);
			Service.SetAnswer("GET", "/lobby/web/seats/" + std::string(TCHAR_TO_UTF8(LookAlikeRoom)), 200,
				"{\"status\":true,\"lobby_users\":[{\"guid\":\"" + std::string(TCHAR_TO_UTF8(HostGuid)) + "\",\"name\":\"Host\",\"status\":\"Joined\",\"user_id\":\"42\"}]}");
			SavedToken = FVornicRestAPI::Get().GetAccessToken();
			FVornicRestAPI::Get().SetAccessToken(TEXT("host-token"));
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
			FVornicRestAPI::Get().SetCallbacksEnabled(true);
		}
		~FLookAlikeService()
		{
			FVornicRestAPI::Get().SetServerHostURL(FString());
			FVornicRestAPI::Get().SetAccessToken(SavedToken);
		}

		VornicTest::FWebServiceStandIn Service;
		FString SavedToken;
	};
}

static void BM_HostKnownAfterLookAlikesLeave(benchmark::State& State)
{
	const bool bLobby = State.range(0) != 0;
	const bool bChecking = State.range(1) != 0;
	for (auto _ : State)
	{
		FTestWorld Engine;
		FPlatformTime::DisableManualClock();
		FLookAlikeService Web;
		VornicTest::FWebSocketRelayServer::FOptions Options;
		// Only the viewers learn of the others: the crowd's own welcomes would cost the relay alone.
		Options.ToldNames = {"Host", "Bob"};
		Options.bKeepFrames = false;
		Options.TokenService = bChecking ? Web.Service.Origin() : std::string();
		VornicTest::FWebSocketRelayServer Relay(Options);
		const VornicRoomTests::FRelaySetting Setting(UTF8_TO_TCHAR(Relay.Url().c_str()));
		const std::string Room = TCHAR_TO_UTF8(LookAlikeRoom);
		std::unique_ptr<FNewcomerAndHost> Viewers;
		if (bLobby)
		{
			Viewers = std::make_unique<FLobbyMembers>(Engine.GetEngine());
		}
		else
		{
			Viewers = std::make_unique<FRoomSessions>(Engine.GetEngine());
		}
		// The relay lists machines in the order their hellos arrive: the plain ones first, then the
		// look-alikes, then the host.
		const auto Arrive = [&](int32 Count, const std::string& Fields) {
			std::vector<std::unique_ptr<VornicTest::FWebSocketTestClient>> Made;
			const size_t Before = Relay.Hellos().size();
			for (int32 At = 0; At < Count; ++At)
			{
				Made.push_back(std::make_unique<VornicTest::FWebSocketTestClient>(Relay.Url(), false));
				Made.back()->Send("{\"t\":\"hello\",\"room\":\"" + Room + "\",\"name\":\"G\"" + Fields + "}");
			}
			if (!Viewers->RunUntil([&] { return Relay.Hellos().size() >= Before + size_t(Count); }, 120.0))
			{
				Made.clear();
			}
			return Made;
		};
		std::vector<std::unique_ptr<VornicTest::FWebSocketTestClient>> Crowd = Arrive(Plain, std::string());
		std::vector<std::unique_ptr<VornicTest::FWebSocketTestClient>> Alike = Arrive(LookAlikes, ",\"uid\":42");
		if (Crowd.empty() || Alike.empty())
		{
			State.SkipWithError("the crowd did not say hello");
			return;
		}
		Viewers->StartHost();
		if (!Viewers->RunUntil([&] { return Viewers->HostPeer() != -1; }, 60.0))
		{
			State.SkipWithError("the host was not welcomed");
			return;
		}
		Viewers->StartBob();
		if (!Viewers->RunUntil([&] { return Viewers->BobPeer() != -1; }, 60.0))
		{
			State.SkipWithError("the newcomer was not welcomed");
			return;
		}
		// The host's announcement in answer to his coming reaches him meanwhile.
		Viewers->RunUntil([] { return false; }, 1.0);
		if (!bChecking && Viewers->BobListsHost())
		{
			State.SkipWithError("the newcomer's welcome listed the host beside the look-alikes");
			return;
		}
		Alike.clear();
		const double Left = FPlatformTime::Seconds();
		const bool bKnown = Viewers->RunUntil([&] { return Viewers->BobLeft() || Viewers->BobKnowsHost(); }, 30.0) && Viewers->BobKnowsHost();
		const double Known = FPlatformTime::Seconds() - Left;
		// Nobody leaves for a host away meanwhile (its grace is 12 s).
		Viewers->RunUntil([&] { return Viewers->BobLeft(); }, bKnown ? 15.0 : 0.0);
		State.counters["host_known_after_lookalikes_leave_s"] = bKnown ? Known : -1.0;
		State.counters["host_goal_s"] = 1.0;
		State.counters["newcomer_left"] = Viewers->BobLeft() ? 1.0 : 0.0;
		State.counters["lobby"] = bLobby ? 1.0 : 0.0;
		State.counters["checks_tokens"] = bChecking ? 1.0 : 0.0;
	}
}
BENCHMARK(BM_HostKnownAfterLookAlikesLeave)->ArgNames({"lobby", "checks_tokens"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
