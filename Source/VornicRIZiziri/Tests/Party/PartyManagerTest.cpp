// The party manager against the online services' party interface: lookups without a party, the
// party-data entries that decide travel and start state, the travel options, the message keys of
// failed joins, creations and network failures, session-language tags, invitations kept over a
// login, the join task's answer, its time-out and late answers, and the rejoins after a return
// to the foreground (the member's warning and its "Rejoin", the host's package and server steps).
#include <gtest/gtest.h>

#include "../Portal/PortalTestWorld.h"
#include "ScopedSetting.h"
#include "Async/TaskGraphInterfaces.h"
#include "Collab/VornicCollabManager.h"
#include "Containers/Ticker.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicPartyTasks.h"
#include "Misc/Base64.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopJoinCollabModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicNotificationManager.h"
#include "Managers/VornicSessionManager.h"
#include "HAL/FileManager.h"
#include "UObject/UObjectGlobals.h"
#include "Misc/Paths.h"
#include "VavuveRoVedeSubsystem.h"
#include "GameFramework/PlayerController.h"
#include "OnlineSessionSettings.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Modules/ModuleManager.h"
#include "OnlineAsyncTaskManagerVornic.h"
#include "OnlineIdentityVornic.h"
#include "OnlinePartyInterfaceVornic.h"
#include "OnlinePartyVornicTypes.h"
#include "OnlineSubsystemModule.h"
#include "OnlineSubsystemVornic.h"
#include "PartyEventListener.h"
#include "System/VornicGameInstance.h"
#include "Managers/VornicDatabaseManager.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/UserInfo.h"
#include "Rest/VornicRestAPI.h"
#include "Tests/XmppRoomWatcher.h"
#include "VornicXMPPManager.h"
#include "WebServiceStandIn.h"
#include "Tests/LogLines.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <atomic>
#include <mutex>

namespace
{
	using VornicPortalTests::FPortalWorld;

	// Writes to the engine settings in memory; nothing here saves them to disk. A value must be
	// set before the module that reads it is loaded or reloaded, which is why SetUp calls this
	// ahead of both steps.
	void SetEngineSetting(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value)
	{
		// A test program may reach this before the engine has set up its configuration. GConfig is
		// then null, and the write below would go through a null pointer.
		if (GConfig == nullptr)
		{
			FConfigCacheIni::InitializeConfigSystem();
		}
		GConfig->SetString(Section, Key, Value, GEngineIni);
	}

	// A party interface whose joins are never answered; the answer can be given by hand later.
	class FSilentPartySystem : public FOnlinePartySystemVornic
	{
	public:
		using FOnlinePartySystemVornic::FOnlinePartySystemVornic;
		// Says that the request was accepted but does not call the delegate, so the caller is left
		// waiting as it would be for a service that has gone quiet. A test can look at what was
		// asked for and then either fire the stored delegate or let the task run out of time.
		bool JoinParty(const FUniqueNetId&, const IOnlinePartyJoinInfo& Info, const FOnJoinPartyComplete& Delegate) override
		{
			// The task thread calls this: the count goes up last, so that a reader who sees it sees the rest.
			JoinedId = Info.GetPartyId()->ToString();
			// The copy keeps the caller's binding, so a test can still fire it long after this
			// call has returned, even once the task that made it has ended.
			Pending = Delegate;
			++Joins;
			return true;
		}
		// Atomic because the task thread writes it while the test thread polls it. JoinedId and
		// Pending are plain fields, so a test may read them only after it has seen the count rise.
		std::atomic<int32> Joins = 0;
		FString JoinedId;
		FOnJoinPartyComplete Pending;
	};

	// Runs the real party manager and the real party interface inside a portal world, with just
	// the web service replaced by a local one. Tests usually place the manager in a lobby by hand,
	// feed it through the interface's delegates, and pump the queues until the effect shows.
	class PartyManagerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Every request of the flows goes to the local stand-in, which refuses it.
			Service = std::make_unique<VornicTest::FWebServiceStandIn>();
			// The refusal is in the body, not in the transport: HTTP 200 with a false status.
			// Flows therefore run through their handling of an answered but refused request, and
			// tests that need a success register an answer for that target.
			Service->SetAnswerForAll(200, R"({"status":false,"status_code":"E_000001"})");
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service->Origin().c_str()));
			SetEngineSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"));
			SetEngineSetting(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), TEXT("Vornic"));
			ASSERT_NE(FModuleManager::Get().LoadModule(TEXT("OnlineSubsystemVornic")), nullptr);
			// The module may have chosen its default subsystem before the two settings above were
			// written. Reloading makes it choose again, now with this platform service as the
			// default.
			FOnlineSubsystemModule::Get().ReloadDefaultSubsystem();
			// The cast is unchecked and relies on the default service set above. The assertion
			// below catches a subsystem that did not load, in which case the test body is skipped
			// but TearDown still runs.
			Subsystem = static_cast<FOnlineSubsystemVornic*>(IOnlineSubsystem::Get());
			ASSERT_NE(Subsystem, nullptr);
			// Written with a capital while the lobbies hold the member as "me", so each test that
			// finds the local member also depends on ids being compared without regard to case.
			Subsystem->GetIdentityVornic()->UserId = FUniqueNetIdVornic::Create(TEXT("Me"));
			Parties = Subsystem->GetPartyVornic();
			World = std::make_unique<FPortalWorld>();
			Manager = World->GetGameInstance()->GetPartyManager();
			ASSERT_NE(Manager, nullptr);
		}

		void TearDown() override
		{
			World.reset();
			// Null when SetUp stopped at one of its assertions before the subsystem was found;
			// there is no identity to clear then.
			if (Subsystem != nullptr)
			{
				Subsystem->GetIdentityVornic()->UserId.Reset();
			}
			FOnlineSubsystemModule::Get().ShutdownOnlineSubsystem();
			Subsystem = nullptr;
			FVornicRestAPI::Get().SetServerHostURL(FString());
			Service.reset();
		}

		// A lobby with the local user as a member of the party's version and a running session.
		TSharedRef<FOnlinePartyVornic> MakeLobby(const TCHAR* Id, const TCHAR* Host)
		{
			// The same id gives the same party again, so a second call within a test overwrites
			// the fields set here but keeps whatever else was added, such as further members or
			// sessions. Tests also use the call to get at an existing lobby's member table.
			TSharedRef<FOnlinePartyVornic> Lobby = Parties->GetOrCreateParty(FOnlinePartyIdVornic(Id));
			Lobby->NetworkVersion = TEXT("v1");
			Lobby->CurrentGameSessionId = FUniqueNetIdVornic::Create(TEXT("gs-1"));
			Lobby->HostId = FUniqueNetIdVornic::Create(Host);
			Lobby->LeaderId = Lobby->HostId;
			TSharedRef<FOnlinePartyMemberVornic> Me = Lobby->GetOrCreateMember(FUniqueNetIdVornic::Create(TEXT("me")));
			// The member has "V1" where the party has "v1". The two count as the same version, so
			// a comparison that minds case would stop the travel and package flows of nearly every
			// test here.
			Me->Attributes.Add(TEXT("network_version"), TEXT("V1"));
			// The colour holds the characters that separate travel options. Left unencoded, a
			// plain member's options would contain a host flag of their own; encoded, the text
			// stays one value, with %3F for the question mark and %3D for the equals sign.
			Me->Attributes.Add(TEXT("preferred_color"), TEXT("#ff0000?bIsHost=true"));
			Me->Attributes.Add(TEXT("head_url"), TEXT("https://cdn.test/h.glb?a=1&b=2"));
			Me->Attributes.Add(TEXT("user_id"), TEXT("pub 7"));
			return Lobby;
		}

		// Puts the manager into the lobby without a join: no task runs and no join event is told.
		// The manager keeps its own copy of the host's id beside the lobby's, so a test can change
		// one and leave the other. ConnectionString is not touched, and a test that depends on it
		// sets it itself.
		void EnterLobby(const TCHAR* Id, const TCHAR* Host)
		{
			MakeLobby(Id, Host);
			Manager->PartyId = MakeShared<const FOnlinePartyIdVornic>(Id);
			Manager->HostId = FUniqueNetIdVornic::Create(Host);
			Manager->CurrentVRPackageGUID = TEXT("pkg-1");
		}

		// Broadcasts the interface's own delegate. The handlers run before this returns, so a test
		// can check their direct effects on the next line; only what they queue needs pumping. The
		// values are sent as text, flags included, and the local user is always the receiver.
		void SendData(const TCHAR* PartyIdText, const TCHAR* Namespace, const TArray<TPair<FString, FString>>& Attributes)
		{
			FOnlinePartyData Data;
			for (const TPair<FString, FString>& Pair : Attributes)
			{
				Data.SetAttribute(Pair.Key, FVariantData(Pair.Value));
			}
			Parties->OnPartyDataReceivedDelegates.Broadcast(*FUniqueNetIdVornic::Create(TEXT("me")), FOnlinePartyIdVornic(PartyIdText), FName(Namespace), Data);
		}

		// The travel the game instance has asked for (the portal level after a return to the main menu).
		FString PendingTravel() const
		{
			UWorld* Game = World->GetGameInstance()->GetWorld();
			// The engine keeps a requested travel in the world context until it carries it out. An
			// empty text means that no travel waits, and the same comes back when there is no
			// engine or no context.
			const FWorldContext* Context = GEngine ? GEngine->GetWorldContextFromWorld(Game) : nullptr;
			return Context ? Context->TravelURL : FString();
		}

		void SetPendingTravel(const FString& Url)
		{
			// Called with an empty text before an action, this clears an earlier test step's
			// travel, so that whatever PendingTravel shows afterwards was asked for by that
			// action. Called with a map, it plays a travel that waits already.
			if (FWorldContext* Context = GEngine ? GEngine->GetWorldContextFromWorld(World->GetGameInstance()->GetWorld()) : nullptr)
			{
				Context->TravelURL = Url;
			}
		}

		// Runs the portal queue, the online services' tasks and the game thread's queue until Done.
		bool PumpServices(const std::function<bool()>& Done, double Seconds = 20.0)
		{
			// Done is asked last in each round, after the game thread's queue and the ticker have
			// run, so it sees the effects of that same round. The ticker moves on by a fixed 0.01
			// s per round, whatever time has really passed. With a condition that stays false this
			// is a plain wait: tests pass 0.2 to give something unwanted the chance to happen.
			return World->PumpQueue([&]
			{
				FGameThreadQueue::Drain();
				FTSTicker::GetCoreTicker().Tick(0.01f);
				return Done();
			}, Seconds);
		}

		// Queues the task with a callable behind it and runs the queue until the callable ran.
		bool RunTask(FVornicAsyncTask* Task)
		{
			// The queue works through its entries in order, so the callable can run only once the
			// task ahead of it has ended. True therefore means that the task is over, not that it
			// succeeded; the tests check its result separately.
			bool bAfter = false;
			World->GetQueue()->QueueAsyncTask(Task);
			World->GetQueue()->AddGenericToInQueue([&bAfter] { bAfter = true; });
			return PumpServices([&] { return bAfter; });
		}

		static TSharedPtr<FVRPackageMetaData> StoreRecord(const TCHAR* Guid, int32 Status)
		{
			TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
			Record->Guid = Guid;
			Record->Title = TEXT("Room");
			Record->ModelType = static_cast<int32>(EVRModelTypes::e_Package);
			Record->Status = Status;
			// An EXPECT and not an ASSERT, since an ASSERT returns without a value and cannot be
			// used in a function that returns one. A failed write is reported and the record is
			// still handed back.
			EXPECT_TRUE(FVornicDatabaseManager::Get()->AddVRItem(Record, false));
			return Record;
		}

		// A running game session of the lobby, with its package and status.
		void AddSession(const TCHAR* Lobby, const TCHAR* SessionId, const TCHAR* Status, const TCHAR* Package, bool bPrevious = false)
		{
			// Files the session under its id and points the party at it. By default it becomes the
			// running session, in place of the "gs-1" that MakeLobby names without any session
			// behind it. With bPrevious it becomes the one that has ended, and the running one
			// stays as it was.
			TSharedRef<FOnlinePartyVornic> Party = Parties->GetOrCreateParty(FOnlinePartyIdVornic(Lobby));
			TSharedPtr<FOnlineGamesSessionVornic> Session = MakeShared<FOnlineGamesSessionVornic>();
			Session->SessionId = FUniqueNetIdVornic::Create(SessionId);
			Session->Status = Status;
			Session->VRPackageGUID = Package;
			Party->GameSessions.Add(SessionId, Session);
			(bPrevious ? Party->PreviousGameSessionId : Party->CurrentGameSessionId) = FUniqueNetIdVornic::Create(SessionId);
		}

		std::unique_ptr<VornicTest::FWebServiceStandIn> Service;
		// Owned by the online subsystem module, which destroys it on shutdown; TearDown clears the
		// pointer right after that.
		FOnlineSubsystemVornic* Subsystem = nullptr;
		TSharedPtr<FOnlinePartySystemVornic, ESPMode::ThreadSafe> Parties;
		std::unique_ptr<FPortalWorld> World;
		// Belongs to the world's game instance, so it must not be used once World has been reset.
		UVornicPartyManager* Manager = nullptr;
	};
}

TEST_F(PartyManagerTest, WithoutAPartyNothingIsKnown)
{
	// Without a lobby the getters answer with the text "Invalid" and not with an empty one.
	// Callers can tell that case from a member who is known but has not set the value, for whom
	// the answer is empty.
	EXPECT_FALSE(Manager->AmIInLobby());
	EXPECT_FALSE(Manager->AmIHost());
	EXPECT_FALSE(Manager->GetMyPartyVornic().IsValid());
	for (const FString& Value : {Manager->GetMyColor(), Manager->GetMyAvatarUrl(), Manager->GetMyLeftHandUrl(), Manager->GetMyRightHandUrl(), Manager->GetMyUserID()})
	{
		EXPECT_EQ(Value, TEXT("Invalid"));
	}
}

TEST_F(PartyManagerTest, TheLocalMemberIsFoundIgnoringCaseAndTheHostTestComparesIdsAsText)
{
	// The user is "Me", the member "me" and the host "ME". Both the search for the member and the
	// host test have to see one person in the three spellings.
	EnterLobby(TEXT("lob-1"), TEXT("ME"));
	EXPECT_TRUE(Manager->AmIInLobby());
	EXPECT_TRUE(Manager->AmIHost());
	EXPECT_EQ(Manager->GetMyColor(), TEXT("#ff0000?bIsHost=true"));
	// The member exists but has no entry for a left hand, which gives an empty text and not
	// "Invalid".
	EXPECT_EQ(Manager->GetMyLeftHandUrl(), TEXT(""));
	Manager->HostId = FUniqueNetIdVornic::Create(TEXT("other"));
	EXPECT_FALSE(Manager->AmIHost());
	Manager->Reset();
	EXPECT_FALSE(Manager->AmIInLobby());
	EXPECT_EQ(Manager->CurrentVRPackageGUID, TEXT(""));
}

TEST_F(PartyManagerTest, TravelOptionsAreEncodedValuesAndCarryNoKey)
{
	EnterLobby(TEXT("lob-1"), TEXT("host"));
	// The key is really set before the options are built. Without it, the two checks that it does
	// not appear would pass even if the options did copy it.
	World->GetGameInstance()->SetAccountAIKey(TEXT("sk-secret"));
	const FString Member = Manager->MakeTravelOptions();
	// Every option keeps its place even when its value is empty, as for both hands. "pub 7"
	// arrives as pub%207, and the separators inside the avatar's address are encoded too, so the
	// real option marks are the only question marks left.
	EXPECT_EQ(Member, TEXT("?Color=%23ff0000%3FbIsHost%3Dtrue?AvatarUrl=https%3A%2F%2Fcdn.test%2Fh.glb%3Fa%3D1%26b%3D2?LeftHandUrl=?RightHandUrl=?PublicId=pub%207"));
	EXPECT_FALSE(Member.Contains(TEXT("AIKey"))) << "keys never travel in an address";
	EXPECT_FALSE(Member.Contains(TEXT("sk-secret")));

	// Only the manager's copy of the host changes here, and that is enough to put the host flag in
	// front of the other options.
	Manager->HostId = FUniqueNetIdVornic::Create(TEXT("me"));
	EXPECT_TRUE(Manager->MakeTravelOptions().StartsWith(TEXT("?bIsHost=true?Color=%23ff0000")));

	// A value with a line break is refused as a whole.
	MakeLobby(TEXT("lob-1"), TEXT("me"))->Members[TEXT("me")]->Attributes.Add(TEXT("preferred_color"), TEXT("red\r\nEvil: 1"));
	// The refused colour leaves its key with nothing behind it, and the avatar follows as before:
	// one bad value neither drops the other options nor lets part of itself through.
	EXPECT_TRUE(Manager->MakeTravelOptions().StartsWith(TEXT("?bIsHost=true?Color=?AvatarUrl=")));
	// Letters, digits and the marks - _ . ~ stay as they are. The space becomes %20 and the slash
	// %2F. The accented letter is encoded by its UTF-8 bytes, C3 and A9, so one character turns
	// into two escapes.
	EXPECT_EQ(UVornicPartyManager::EncodeTravelOptionValue(TEXT("a-b_c.d~e f/\u00e9")), TEXT("a-b_c.d~e%20f%2F%C3%A9"));
}

TEST_F(PartyManagerTest, AReadyForTravelEntryTravelsOnlyWhenEveryConditionHolds)
{
	struct FCase
	{
		const TCHAR* Name;
		const TCHAR* Party;
		const TCHAR* Session;
		const TCHAR* Package;
		const TCHAR* Ready;
		const TCHAR* Connection;
		bool bTravels;
	};
	// The manager waits with "pkg-1" and the lobby plays "gs-1". Apart from the two accepted rows,
	// each row spoils one condition and leaves the rest met, so a failing row names the check that
	// went missing. An empty ready flag counts as ready; only a flag that says false holds the
	// travel back.
	const FCase Cases[] = {
		{TEXT("all met, ids in another case"), TEXT("LOB-1"), TEXT("GS-1"), TEXT("PKG-1"), TEXT("true"), TEXT("10.0.0.1:7777"), true},
		{TEXT("empty ready flag"), TEXT("lob-1"), TEXT("gs-1"), TEXT("pkg-1"), TEXT(""), TEXT("10.0.0.1:7777"), true},
		{TEXT("ready false in capitals"), TEXT("lob-1"), TEXT("gs-1"), TEXT("pkg-1"), TEXT("FALSE"), TEXT("10.0.0.1:7777"), false},
		{TEXT("another session"), TEXT("lob-1"), TEXT("gs-2"), TEXT("pkg-1"), TEXT("true"), TEXT("10.0.0.1:7777"), false},
		{TEXT("no session"), TEXT("lob-1"), TEXT(""), TEXT("pkg-1"), TEXT("true"), TEXT("10.0.0.1:7777"), false},
		{TEXT("another package"), TEXT("lob-1"), TEXT("gs-1"), TEXT("pkg-2"), TEXT("true"), TEXT("10.0.0.1:7777"), false},
		{TEXT("no address"), TEXT("lob-1"), TEXT("gs-1"), TEXT("pkg-1"), TEXT("true"), TEXT(""), false},
		{TEXT("another party"), TEXT("lob-9"), TEXT("gs-1"), TEXT("pkg-1"), TEXT("true"), TEXT("10.0.0.1:7777"), false},
	};
	for (const FCase& Case : Cases)
	{
		EnterLobby(TEXT("lob-1"), TEXT("host"));
		// Both fields are put back for each row. An address left over from the accepted first row
		// would otherwise look like a travel in every refused row after it.
		Manager->ConnectionString.Empty();
		Manager->bNetworkFailure = true;
		SendData(Case.Party, TEXT("local_member_ready_for_travel"),
			{{TEXT("game_session_guid"), Case.Session}, {TEXT("vrpackage_guid"), Case.Package},
				{TEXT("local_member_ready_for_travel"), Case.Ready}, {TEXT("connection_str"), Case.Connection}});
		// An accepted entry does two things: it stores the address and clears the earlier network
		// failure. A refused one does neither, so the two checks must come out opposite.
		EXPECT_EQ(Manager->ConnectionString == TEXT("10.0.0.1:7777"), Case.bTravels) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Manager->bNetworkFailure, !Case.bTravels) << TCHAR_TO_UTF8(Case.Name);
	}

	// A member of another version never travels.
	EnterLobby(TEXT("lob-1"), TEXT("host"));
	Manager->ConnectionString.Empty();
	// Only the party's version changes; the member stays at "V1". Session, package and address all
	// match here, so the version is the one thing that can stop the travel.
	Parties->FindParty(FOnlinePartyIdVornic(TEXT("lob-1")))->NetworkVersion = TEXT("v2");
	SendData(TEXT("lob-1"), TEXT("local_member_ready_for_travel"),
		{{TEXT("game_session_guid"), TEXT("gs-1")}, {TEXT("vrpackage_guid"), TEXT("pkg-1")}, {TEXT("connection_str"), TEXT("10.0.0.1:7777")}});
	EXPECT_TRUE(Manager->ConnectionString.IsEmpty());
}

TEST_F(PartyManagerTest, StartStateAndServerReportsOfThePartyAreFollowed)
{
	EnterLobby(TEXT("lob-1"), TEXT("host"));
	int32 StartStates = 0;
	int32 Progress = 0;
	int32 Memory = 0;
	Manager->OnStartStateChanged.AddLambda([&] { ++StartStates; });
	Manager->OnServerProgress.AddLambda([&] { ++Progress; });
	Manager->OnServerMemoryState.AddLambda([&] { ++Memory; });

	// The flags are read as text that contains "true" in any letter case. "TRUE" counts, and so
	// does "is true" in the next entry, while "no" and "0" do not.
	SendData(TEXT("lob-1"), TEXT("start_state"), {{TEXT("game_session_guid"), TEXT("gs-1")}, {TEXT("can_force_start"), TEXT("TRUE")}, {TEXT("all_ready_to_start"), TEXT("no")}});
	EXPECT_TRUE(Manager->bCanForceStart);
	EXPECT_FALSE(Manager->bAllReadyToStart);
	SendData(TEXT("lob-1"), TEXT("start_state"), {{TEXT("game_session_guid"), TEXT("gs-1")}, {TEXT("can_force_start"), TEXT("0")}, {TEXT("all_ready_to_start"), TEXT("is true")}});
	EXPECT_FALSE(Manager->bCanForceStart);
	EXPECT_TRUE(Manager->bAllReadyToStart);
	// Another session or another party changes nothing.
	SendData(TEXT("lob-1"), TEXT("start_state"), {{TEXT("game_session_guid"), TEXT("gs-2")}, {TEXT("can_force_start"), TEXT("true")}});
	SendData(TEXT("lob-2"), TEXT("start_state"), {{TEXT("game_session_guid"), TEXT("gs-1")}, {TEXT("can_force_start"), TEXT("true")}});
	EXPECT_FALSE(Manager->bCanForceStart);
	// Four start-state entries were sent and two were for this party and its running session. The
	// other two neither changed a flag nor called the listeners.
	EXPECT_EQ(StartStates, 2);

	SendData(TEXT("lob-1"), TEXT("lobby_game_session_server_progress"), {});
	SendData(TEXT("lob-1"), TEXT("lobby_game_server_memory_state"), {});
	SendData(TEXT("lob-1"), TEXT("some_other_entry"), {});
	EXPECT_EQ(Progress, 1);
	EXPECT_EQ(Memory, 1);

	// The session start forgets the package and the start state.
	Manager->bCanForceStart = true;
	// The flag was set by hand just above because the last accepted entry had left it false.
	// Otherwise the check that the session start clears it could not fail.
	SendData(TEXT("lob-1"), TEXT("lobby_game_session_started"), {});
	EXPECT_TRUE(Manager->CurrentVRPackageGUID.IsEmpty());
	EXPECT_FALSE(Manager->bCanForceStart);
}

TEST_F(PartyManagerTest, ResultCodesNameTheirMessages)
{
	// Joins and creations read the same number differently: 70 is a full lobby for a join but a
	// capability error for a creation, while 50 is a version mismatch in both. Zero and the
	// unlisted negative code fall to the general join message.
	EXPECT_EQ(FString(UVornicPartyManager::JoinFailureMessageKey(70)), FString(TEXT("CollabLobbyFullError")));
	EXPECT_EQ(FString(UVornicPartyManager::JoinFailureMessageKey(50)), FString(TEXT("CollabInvalidVersionError")));
	EXPECT_EQ(FString(UVornicPartyManager::JoinFailureMessageKey(0)), FString(TEXT("CollabFailedToJoinError")));
	EXPECT_EQ(FString(UVornicPartyManager::JoinFailureMessageKey(-94)), FString(TEXT("CollabFailedToJoinError")));

	struct FCase
	{
		int8 Result;
		const TCHAR* Text;
		const TCHAR* First;
		const TCHAR* Second;
	};
	// Most results offer OK and Cancel. Two differ: -97 offers to leave the old party by force,
	// and -93 offers LearnMore as its second button. Zero has a message of its own here, unlike in
	// a failed join.
	const FCase Creations[] = {{50, TEXT("CollabInvalidVersionError"), TEXT("OK"), TEXT("Cancel")}, {0, TEXT("CollabOtherError"), TEXT("OK"), TEXT("Cancel")},
		{60, TEXT("CollabTimeError"), TEXT("OK"), TEXT("Cancel")}, {70, TEXT("CollabCapabilityError"), TEXT("OK"), TEXT("Cancel")},
		{-97, TEXT("CollabAlreadyInPartyError"), TEXT("ForceLeave"), TEXT("Cancel")}, {-94, TEXT("CollabLoggedOutError"), TEXT("OK"), TEXT("Cancel")},
		{-93, TEXT("CollabNotPrimaryUserError"), TEXT("OK"), TEXT("LearnMore")}, {12, TEXT("LobbyCreationFailed"), TEXT("OK"), TEXT("Cancel")}};
	for (const FCase& Case : Creations)
	{
		const UVornicPartyManager::FCreateFailureMessage Message = UVornicPartyManager::CreateFailureMessage(Case.Result);
		// The code is an int8, which a stream would print as a character. The cast makes a failure
		// show the number.
		EXPECT_EQ(FString(Message.TextKey), FString(Case.Text)) << int(Case.Result);
		EXPECT_EQ(FString(Message.FirstButton), FString(Case.First)) << int(Case.Result);
		EXPECT_EQ(FString(Message.SecondButton), FString(Case.Second)) << int(Case.Result);
	}

	// An outdated client and an outdated server lead to the same message, since either way the
	// versions do not match. A failure without a message of its own, such as a net driver that
	// could not be created, ends at the general one.
	EXPECT_EQ(FString(UVornicPartyManager::NetworkFailureMessageKey(ENetworkFailure::OutdatedClient)), FString(TEXT("CollabInvalidVersionError")));
	EXPECT_EQ(FString(UVornicPartyManager::NetworkFailureMessageKey(ENetworkFailure::OutdatedServer)), FString(TEXT("CollabInvalidVersionError")));
	EXPECT_EQ(FString(UVornicPartyManager::NetworkFailureMessageKey(ENetworkFailure::ConnectionLost)), FString(TEXT("ConnectionLost")));
	EXPECT_EQ(FString(UVornicPartyManager::NetworkFailureMessageKey(ENetworkFailure::ConnectionTimeout)), FString(TEXT("ConnectionTimeout")));
	EXPECT_EQ(FString(UVornicPartyManager::NetworkFailureMessageKey(ENetworkFailure::NetDriverCreateFailure)), FString(TEXT("NetworkError")));
}

TEST_F(PartyManagerTest, ANetworkFailureIsShownOnlyInAPartysGameSession)
{
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);
	const int32 Before = UI->NumMessageBoxes();
	// The failure is remembered even without a party, but no box opens. World and net driver are
	// null in these calls, so the handler has to find the party through the manager's own state.
	Manager->HandleNetworkFailure(nullptr, nullptr, ENetworkFailure::ConnectionTimeout, TEXT("timed out"));
	EXPECT_TRUE(Manager->bNetworkFailure);
	EXPECT_EQ(UI->NumMessageBoxes(), Before);

	EnterLobby(TEXT("lob-1"), TEXT("host"));
	Manager->HandleNetworkFailure(nullptr, nullptr, ENetworkFailure::ConnectionTimeout, TEXT("timed out"));
	// Counted against the number at the start, so boxes that the portal had open before do not
	// matter.
	EXPECT_EQ(UI->NumMessageBoxes(), Before + 1);

	// The next session start leaves this member's overlays in place.
	const FGuid Loading = UI->ShowLoading(TEXT("JoiningSession"), false);
	SendData(TEXT("lob-1"), TEXT("lobby_game_session_started"), {});
	EXPECT_NE(UI->GetLoadingWidget(Loading), nullptr);
	UI->HideLoading(Loading);
}

// An invitation link longer than its cap is not taken as one, whatever it holds.
TEST_F(PartyManagerTest, AnInvitationLinkPastItsCapIsNotTaken)
{
	// The padding is a field the decoder does not know and passes over; it only makes the link
	// long. Decoding it first under the normal cap shows that nothing but its length is refused
	// later.
	const FString Link = FBase64::Encode(FString(TEXT("{\"invite_guid\":\"inv-1\",\"host_name\":\"Ada\",\"pad\":\"")) + FString::ChrN(64, TCHAR('x')) + TEXT("\"}"));
	FString Guid;
	FString Host;
	ASSERT_TRUE(UVornicPartyManager::DecodeInviteLink(Link, Guid, Host));
	EXPECT_EQ(Guid, TEXT("inv-1"));
	EXPECT_EQ(Host, TEXT("Ada"));
	// One character less than the link has, so the link is past its cap by the smallest possible
	// amount. A check that is off by one would still let it through.
	const VornicTest::ScopedSetting Cap(TEXT("VornicLinks"), TEXT("MaxInviteLinkChars"), FString::FromInt(Link.Len() - 1));
	EXPECT_FALSE(UVornicPartyManager::DecodeInviteLink(Link, Guid, Host));
}

TEST_F(PartyManagerTest, OnlyPlainTagsFromTheHostChooseTheSessionLanguage)
{
	// The last tag is the longest that is accepted: one letter and 34 digits, 35 characters in
	// all. The list below holds the same tag with one more digit, 36 characters, which is refused.
	for (const TCHAR* Tag : {TEXT("en-US"), TEXT("de"), TEXT("zh_Hant_TW"), TEXT("a1234567890123456789012345678901234")})
	{
		EXPECT_TRUE(UVornicPartyManager::IsValidLanguageTag(Tag)) << TCHAR_TO_UTF8(Tag);
	}
	// Slashes, dots and spaces are refused because the tag names a model folder; with them it
	// could lead out of the models directory.
	for (const TCHAR* Tag : {TEXT(""), TEXT("../../etc"), TEXT("en/US"), TEXT("en US"), TEXT("en.US"), TEXT("a12345678901234567890123456789012345"), TEXT("\u00e9")})
	{
		EXPECT_FALSE(UVornicPartyManager::IsValidLanguageTag(Tag)) << TCHAR_TO_UTF8(Tag);
	}

	EnterLobby(TEXT("lob-1"), TEXT("host"));
	// The handler returns nothing, so the log is the only place where a test can see why a message
	// was turned down. The watch has to exist before the first message is handled.
	VornicTests::FLogLines Watch;
	TSharedPtr<FJsonObject> Message = MakeShared<FJsonObject>();
	Message->SetStringField(TEXT("language_tag"), TEXT("../../x"));
	FVornicXMPPSender Stranger;
	Stranger.UserId = TEXT("mallory");
	// The sender is checked before the tag. This message has a bad tag as well, yet the log names
	// the sender as the reason.
	Manager->OnPartyGameVoiceLanguage(Message, Stranger);
	EXPECT_TRUE(Watch.Contains(TEXT("does not come from the host")));
	FVornicXMPPSender Host;
	Host.UserId = TEXT("HOST");
	// The same message from "HOST" passes the sender check, which ignores case against "host", and
	// is stopped one step later by its tag.
	Manager->OnPartyGameVoiceLanguage(Message, Host);
	EXPECT_TRUE(Watch.Contains(TEXT("no model folder is named by it")));
}

TEST_F(PartyManagerTest, AnInvitationGivenAtLaunchWaitsForTheLogin)
{
	const FString Link = FBase64::Encode(FString(TEXT(R"({"invite_guid":"inv-1","host_name":"Ann"})")));
	// The portal on screen (its widgets built, as a viewport does).
	UVornicNewPortalController* Portal = World->GetGameInstance()->GetSubsystem<UVornicNewPortalController>();
	ASSERT_NE(Portal, nullptr);
	UVornicNewPortalDesktopRoot* Root = Portal->GetOrCreateRootWidget();
	ASSERT_NE(Root, nullptr);
	Root->TakeWidget();
	Manager->PendingInviteLinkData = Link;
	// The failed automatic login shows the invitation but does not use it up: the guid is taken
	// and the link data stays, so a later login can still act on it.
	Manager->OnVornicAutoLoginFailed();
	EXPECT_EQ(Manager->InviteGuid, TEXT("inv-1"));
	EXPECT_EQ(Manager->PendingInviteLinkData, Link) << "kept for the next login";
	// Signed out: the portal's join modal names the inviting host.
	ASSERT_NE(Root->JoinCollabModal, nullptr);
	EXPECT_TRUE(Root->JoinCollabModal->IsOpen());
	EXPECT_EQ(Root->JoinCollabModal->Host, TEXT("Ann"));

	Manager->InviteGuid.Empty();
	// A login that failed leaves the link waiting and takes nothing from it. The successful one
	// below takes the guid and empties the link, so the same invitation is not handled again at
	// the next login.
	Manager->OnVornicLogin(false);
	EXPECT_TRUE(Manager->InviteGuid.IsEmpty());
	Manager->OnVornicLogin(true);
	EXPECT_EQ(Manager->InviteGuid, TEXT("inv-1"));
	EXPECT_TRUE(Manager->PendingInviteLinkData.IsEmpty());

	// Signed in, a link joins its invitation at once: no modal, no invitation left waiting.
	Root->JoinCollabModal->Close();
	UVornicCollabManager* Collab = UVornicCollabManager::Get(World->GetGameInstance());
	ASSERT_NE(Collab, nullptr);
	// The signed-out part may have left an invitation waiting. It has to go first, or the check
	// that a signed-in link leaves none behind would see the old one.
	Collab->SetPendingInvitation(FString(), FString());
	// An id alone did not count as signed in above; the account is what makes the same kind of
	// link join at once and not open the modal.
	Subsystem->GetIdentityVornic()->UserAccount = MakeShared<FUserOnlineAccountVornic>(TEXT("Me"), MakeShared<FUserInfo>());
	Service->ClearRequests();
	EXPECT_TRUE(Manager->OnInviteLinkData(FBase64::Encode(FString(TEXT(R"({"invite_guid":"inv-2","host_name":"Bo"})")))));
	EXPECT_FALSE(Root->JoinCollabModal->IsOpen());
	EXPECT_TRUE(Collab->PendingInviteGuid.IsEmpty());
	ASSERT_TRUE(PumpServices([&]
	{
		const std::vector<VornicTest::FWebServiceRequest> Sent = Service->Requests();
		return std::any_of(Sent.begin(), Sent.end(), [](const VornicTest::FWebServiceRequest& Request) { return Request.Target == "/lobby/web/invitation/join"; });
	}, 5.0));
	Subsystem->GetIdentityVornic()->UserAccount.Reset();

	// Undecodable link data names no party.
	Manager->InviteGuid.Empty();
	// Each of these has to be turned down by the decoder and leave InviteGuid as empty as it was
	// made just above.
	for (const TCHAR* Bad : {TEXT("%%%"), TEXT("bm90IGpzb24="), TEXT("eyJob3N0X25hbWUiOiJBbm4ifQ==")})
	{
		EXPECT_FALSE(Manager->OnInviteLinkData(Bad)) << TCHAR_TO_UTF8(Bad);
	}
	EXPECT_TRUE(Manager->InviteGuid.IsEmpty());
}

TEST_F(PartyManagerTest, AGuestJoinUsesTheLinkOnlyWhenNoInvitationWaitsAlready)
{
	UVornicCollabManager* Collab = UVornicCollabManager::Get(World->GetGameInstance());
	ASSERT_NE(Collab, nullptr);
	const FString Link = FBase64::Encode(FString(TEXT(R"({"invite_guid":"inv-link","host_name":"Bo"})")));
	Collab->SetPendingInvitation(TEXT("inv-waiting"), TEXT("Ann"));
	Manager->PendingInviteLinkData = Link;
	Manager->GuestJoinFromInvite(TEXT("Guest"), TEXT("guest@example.com"));
	// The invitation that was there first wins with both its guid and its host name. The link is
	// still used up, so it cannot return at a later login.
	EXPECT_EQ(Collab->PendingInviteGuid, TEXT("inv-waiting"));
	EXPECT_EQ(Collab->PendingInviteHostName, TEXT("Ann"));
	EXPECT_TRUE(Manager->PendingInviteLinkData.IsEmpty());

	Collab->SetPendingInvitation(FString(), FString());
	Manager->PendingInviteLinkData = Link;
	Manager->GuestJoinFromInvite(TEXT("Guest"), TEXT("guest@example.com"));
	EXPECT_EQ(Collab->PendingInviteGuid, TEXT("inv-link"));
	// From the link only the guid is taken. The name "Bo" that it carries is not kept in this
	// flow.
	EXPECT_TRUE(Collab->PendingInviteHostName.IsEmpty());
}

TEST_F(PartyManagerTest, AJoinRecordsThePartyAndItsHostThenTellsTheJoinEvent)
{
	MakeLobby(TEXT("lob-7"), TEXT("host-7"))->Members[TEXT("me")]->Attributes.Add(TEXT("network_version"), TEXT("v1"));
	// This interface receives the join but knows no lobby. The lobby made above lives in the
	// subsystem's regular interface, so the host that the manager records can only have been
	// looked up there.
	TSharedPtr<FSilentPartySystem, ESPMode::ThreadSafe> Silent = MakeShared<FSilentPartySystem, ESPMode::ThreadSafe>(Subsystem);
	FVornicJoinPartyTask* Task = new FVornicJoinPartyTask(Manager, Silent, FUniqueNetIdVornic::Create(TEXT("me")), TEXT("lob-7"));
	World->GetQueue()->QueueAsyncTask(Task);
	ASSERT_TRUE(World->PumpQueue([&] { return Silent->Joins == 1; }));
	EXPECT_EQ(Silent->JoinedId, TEXT("lob-7"));
	// Plays the service's answer. The delegate carries the user, the lobby and the result back to
	// the waiting task, which finishes in the queue; that is why the manager is checked only after
	// more pumping.
	Silent->Pending.ExecuteIfBound(*FUniqueNetIdVornic::Create(TEXT("me")), FOnlinePartyIdVornic(TEXT("lob-7")), EJoinPartyCompletionResult::Succeeded, 0);
	ASSERT_TRUE(World->PumpQueue([&] { return Manager->AmIInLobby(); }));
	EXPECT_EQ(Manager->HostId->ToString(), TEXT("host-7"));
	EXPECT_EQ(Silent->Joins.load(), 1) << "one request however often the task ticks";
}

TEST_F(PartyManagerTest, AnUnansweredJoinFailsAndTheQueueGoesOn)
{
	TSharedPtr<FSilentPartySystem, ESPMode::ThreadSafe> Silent = MakeShared<FSilentPartySystem, ESPMode::ThreadSafe>(Subsystem);
	// A leftover party makes the later check mean something: the manager counts as being in a
	// lobby until the failed join resets it.
	Manager->PartyId = MakeShared<const FOnlinePartyIdVornic>(TEXT("stale"));
	FVornicJoinPartyTask* Task = new FVornicJoinPartyTask(Manager, Silent, FUniqueNetIdVornic::Create(TEXT("me")), TEXT("lob-8"));
	bool bAfter = false;
	// The clock stands still from before the task is queued, so the task's waiting time is
	// measured wholly on it. The test can then pass the time-out in one step and without a real
	// wait.
	FPlatformTime::EnableManualClock();
	World->GetQueue()->QueueAsyncTask(Task);
	World->GetQueue()->AddGenericToInQueue([&bAfter] { bAfter = true; });
	ASSERT_TRUE(World->PumpQueue([&] { return Silent->Joins == 1; }));
	EXPECT_FALSE(bAfter);
	// One second past the limit, so the task must give up at its next tick whichever way it
	// compares the two times.
	FPlatformTime::AdvanceManualClock(VornicJoinPartyTimeoutSeconds + 1.0);
	const bool bWentOn = World->PumpQueue([&] { return bAfter; });
	// The result was kept in a variable so that the real clock is back before anything is asserted
	// on it. A failed assertion leaves the test at once and would hand the stopped clock to the
	// tests after it.
	FPlatformTime::DisableManualClock();
	ASSERT_TRUE(bWentOn);
	EXPECT_FALSE(Manager->AmIInLobby()) << "a failed join resets the manager";

	// The answer that comes too late reaches nobody.
	Silent->Pending.ExecuteIfBound(*FUniqueNetIdVornic::Create(TEXT("me")), FOnlinePartyIdVornic(TEXT("lob-8")), EJoinPartyCompletionResult::Succeeded, 0);
	// The condition stays false, so the queue simply runs for 0.2 s and gives the late answer
	// every chance to reach the manager.
	World->PumpQueue([] { return false; }, 0.2);
	EXPECT_FALSE(Manager->AmIInLobby());
}

TEST_F(PartyManagerTest, EachOnlineTaskWaitsForTheSecondsOfItsSetting)
{
	const TCHAR* const Tasks = TEXT("VornicOnlineTasks");
	const VornicTest::ScopedSetting Settings[] = {{Tasks, TEXT("JoinPartyTimeoutSeconds"), TEXT("5"), true},
		{Tasks, TEXT("AllocateServerTimeoutSeconds"), TEXT("6"), true}, {Tasks, TEXT("PartyReportTimeoutSeconds"), TEXT("7"), true},
		{Tasks, TEXT("ChatTaskTimeoutSeconds"), TEXT("8"), true}};
	TSharedPtr<FSilentPartySystem, ESPMode::ThreadSafe> Silent = MakeShared<FSilentPartySystem, ESPMode::ThreadSafe>(Subsystem);
	// These tasks are built only to be asked for their limit and are never queued, so the null
	// pointers in the two chat tasks are not used. The four settings have different numbers, which
	// shows up a task that reads its neighbour's setting.
	EXPECT_EQ(FVornicAllocateDedicatedServerTask(Manager).GetTimeoutSeconds(), 6.0);
	EXPECT_EQ(FVornicSetVRPackageGUIDTask(Manager, Silent, FUniqueNetIdVornic::Create(TEXT("me")), TEXT("p")).GetTimeoutSeconds(), 7.0);
	EXPECT_EQ(FVornicXMPPLoginTask(nullptr, TEXT("srv@chat"), TEXT("pw"), TEXT("gs")).GetTimeoutSeconds(), 8.0);
	EXPECT_EQ(FVornicXMPPJoinMUCTask(nullptr, TEXT("room")).GetTimeoutSeconds(), 8.0);

	// An unanswered join gives up at its setting's time, not before.
	FVornicJoinPartyTask* Task = new FVornicJoinPartyTask(Manager, Silent, FUniqueNetIdVornic::Create(TEXT("me")), TEXT("lob-9"));
	bool bAfter = false;
	FPlatformTime::EnableManualClock();
	World->GetQueue()->QueueAsyncTask(Task);
	World->GetQueue()->AddGenericToInQueue([&bAfter] { bAfter = true; });
	ASSERT_TRUE(World->PumpQueue([&] { return Silent->Joins == 1; }));
	// The limit is 5 s. At 4 s the join must still be waiting; the later step of 2 s brings the
	// clock to 6 s, past the limit, and the queue goes on.
	FPlatformTime::AdvanceManualClock(4.0);
	World->PumpQueue([] { return false; }, 0.1);
	EXPECT_FALSE(bAfter);
	FPlatformTime::AdvanceManualClock(2.0);
	const bool bWentOn = World->PumpQueue([&] { return bAfter; });
	FPlatformTime::DisableManualClock();
	EXPECT_TRUE(bWentOn);
}

TEST_F(PartyManagerTest, ASecondJoinWhileTheFirstRunsIsIgnored)
{
	World->GetGameInstance()->GetUIManager()->UIMode = EUIMode::ePORTAL;
	Manager->JoinParty(TEXT("lob-1"));
	// The flag is set before JoinParty returns, not when its task starts. This closes the gap in
	// which a second call could slip in.
	EXPECT_TRUE(Manager->bJoining);
	const FGuid First = Manager->LoadingId;
	// A second join that was accepted would open an overlay of its own and replace LoadingId, so
	// the unchanged id shows that the call returned early.
	Manager->JoinParty(TEXT("lob-2"));
	EXPECT_EQ(Manager->LoadingId, First) << "no second overlay, no second join";
}

TEST_F(PartyManagerTest, TheDedicatedServerEndsItsSessionOnlyWithLobbyAndServerNames)
{
	Manager->EndGameSessionFromDedicatedServer();
	// The wish to end the session is remembered even when there are no names and therefore nothing
	// to queue.
	EXPECT_TRUE(Manager->IsGameSessionEndRequested());
	// With both names the end task goes to the queue; it reports its error text in its name.
	FVornicEndPartyGameSessionTask Task(TEXT("lob"), TEXT("gs"));
	// The text ends in two spaces because the task has not run and its error text is still empty.
	// Neither task is queued here; only their names are asked for.
	EXPECT_EQ(Task.ToString(), TEXT("FVornicEndPartyGameSessionTask:  "));
	FVornicForceLeaveOldLobbiesTask Leave;
	EXPECT_EQ(Leave.ToString(), TEXT("FVornicForceLeaveOldLobbiesTask "));
}

TEST_F(PartyManagerTest, OtherMembersLeavingOrKickedAreTold)
{
	EnterLobby(TEXT("lob-1"), TEXT("host"));
	TArray<FString> Left;
	Manager->OnPartyMemberLeft.AddLambda([&](const FString& Member, const FString& Reason) { Left.Add(Member + TEXT(":") + Reason); });
	const TSharedRef<const FUniqueNetId> Me = FUniqueNetIdVornic::Create(TEXT("me"));
	Parties->OnPartyMemberExitedDelegates.Broadcast(*Me, FOnlinePartyIdVornic(TEXT("lob-1")), *FUniqueNetIdVornic::Create(TEXT("ann")), EMemberExitedReason::Kicked);
	Parties->OnPartyMemberExitedDelegates.Broadcast(*Me, FOnlinePartyIdVornic(TEXT("lob-1")), *FUniqueNetIdVornic::Create(TEXT("bob")), EMemberExitedReason::Left);
	Parties->OnPartyMemberExitedDelegates.Broadcast(*Me, FOnlinePartyIdVornic(TEXT("lob-2")), *FUniqueNetIdVornic::Create(TEXT("cy")), EMemberExitedReason::Left);
	Parties->OnPartyMemberExitedDelegates.Broadcast(*Me, FOnlinePartyIdVornic(TEXT("lob-1")), *FUniqueNetIdVornic::Create(TEXT("ME")), EMemberExitedReason::Left);
	// The reason texts are not written alike: "Kicked" has a capital and "left" has none. Cy
	// belongs to another lobby and "ME" is the local user, so neither is told as another member
	// who went.
	EXPECT_EQ(Left, (TArray<FString>{TEXT("ann:Kicked"), TEXT("bob:left")}));
	EXPECT_TRUE(Manager->AmIInLobby()) << "leaving for another reason changes nothing here";

	// The end of another party changes nothing; the end of this one takes the user out.
	Parties->OnPartyExitedDelegates.Broadcast(*Me, FOnlinePartyIdVornic(TEXT("lob-2")));
	EXPECT_TRUE(Manager->AmIInLobby());
	// The party's id is matched without regard to case. Unlike the member reports above, this
	// event says that the whole party is over for the user, so it does reset the manager.
	Parties->OnPartyExitedDelegates.Broadcast(*Me, FOnlinePartyIdVornic(TEXT("LOB-1")));
	EXPECT_FALSE(Manager->AmIInLobby());
}

TEST_F(PartyManagerTest, ANewInvitationReplacesTheOneOnScreen)
{
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	const int32 Boxes = UI->NumMessageBoxes();
	// An invitation without a lobby could not be accepted, so it leaves no box and no stored id.
	Manager->ShowInviteMessage(TEXT("Ann invites you"), TEXT(""));
	EXPECT_FALSE(Manager->InviteMessageId.IsSet()) << "no lobby, no box";
	Manager->ShowInviteMessage(TEXT("Ann invites you"), TEXT("lob-1"));
	ASSERT_TRUE(Manager->InviteMessageId.IsSet());
	const FGuid First = Manager->InviteMessageId.GetValue();
	// The old box is closed before the new one takes its place. The count stays one above the
	// start and the first id no longer leads to a box; without the closing, invitations would pile
	// up on screen.
	Manager->ShowInviteMessage(TEXT("Bob invites you"), TEXT("lob-2"));
	EXPECT_NE(Manager->InviteMessageId.GetValue(), First);
	EXPECT_EQ(UI->NumMessageBoxes(), Boxes + 1);
	EXPECT_EQ(UI->GetMessageModal(First), nullptr);
}

TEST_F(PartyManagerTest, AMemberBackFromTheBackgroundLeavesAndIsOfferedToRejoin)
{
	EnterLobby(TEXT("lob-1"), TEXT("host"));
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	const int32 Boxes = UI->NumMessageBoxes();
	// Leaves the lobby and puts the warning on screen through the task queue, not directly, so the
	// test has to pump before it can count the box.
	Manager->HandleRejoinNonHost();
	ASSERT_TRUE(World->PumpQueue([&] { return UI->NumMessageBoxes() == Boxes + 1; }));
	EXPECT_TRUE(Manager->bJoining == false);
	// Box ids come in the order of opening, and the last one is the warning just shown.
	UVornicNewPortalDesktopConfirmModal* Warning = UI->GetMessageModal(UI->GetMessageBoxGuids().Last());
	ASSERT_NE(Warning, nullptr);
	EXPECT_EQ(Warning->GetMessageText(), UVornicNewPortalController::LocalizedMessage(TEXT("IdleWarning")));
	EXPECT_EQ(Warning->GetConfirmLabel(), UVornicNewPortalController::LocalizedMessage(TEXT("Rejoin")));
	// "Rejoin" joins the party it left again.
	Manager->PartyId.Reset();
	// The manager has forgotten its party by now. The button must therefore have kept the lobby's
	// id from when the warning was made, or it would have nothing to join.
	UI->UIMode = EUIMode::ePORTAL;
	Warning->GetConfirmButton()->OnClicked.Broadcast();
	EXPECT_TRUE(Manager->bJoining);
	ASSERT_NE(UI->GetLoadingWidget(Manager->LoadingId), nullptr);
	EXPECT_EQ(UI->GetLoadingWidget(Manager->LoadingId)->GetCaption(), UVornicNewPortalController::LocalizedMessage(TEXT("JoiningSession")));
	ASSERT_TRUE(PumpServices([&] { return !Manager->bJoining; }, 40.0));
	// The leave and the join are over on the online services too.
	FOnlineAsyncTaskManagerVornic* OnlineTasks = Subsystem->GetAsyncTaskManager();
	// The end of the manager's join does not mean that the online services are done. Work still
	// running for the first lobby could otherwise reset the manager or hide an overlay while the
	// host's part below is under way.
	ASSERT_TRUE(PumpServices([&] { return !OnlineTasks->HasActiveTask() && OnlineTasks->NumQueuedSerialTasks() == 0; }));
	PumpServices([] { return false; }, 0.2);

	// The host instead keeps the party: it clears and publishes its package again, then asks for a
	// server with the overlay saying so, and ends with the overlay hidden.
	EnterLobby(TEXT("lob-3"), TEXT("me"));
	Service->ClearRequests();
	Manager->HandleRejoinHost();
	// The id is kept because the whole flow must go on using this one overlay, and the checks
	// below follow its captions and its end.
	const FGuid Overlay = Manager->LoadingId;
	ASSERT_NE(UI->GetLoadingWidget(Overlay), nullptr);
	EXPECT_EQ(UI->GetLoadingWidget(Overlay)->GetCaption(), UVornicNewPortalController::LocalizedMessage(TEXT("UpdatingVRPackage")));
	// The captions the overlay shows, in order.
	TArray<FString> Captions;
	bool bAfter = false;
	World->GetQueue()->AddGenericToInQueue([&bAfter] { bAfter = true; });
	// Sends the report in every round, so the test need not know when a package task has begun to
	// wait for it; reports that nobody waits for do no harm here. The other two calls do the work
	// of PumpServices, written out so that the caption can be read after each round.
	ASSERT_TRUE(World->PumpQueue([&]
	{
		// The service tells the lobby of each package the host publishes.
		SendData(TEXT("lob-3"), TEXT("vrpackage_guid"), {});
		FGameThreadQueue::Drain();
		FTSTicker::GetCoreTicker().Tick(0.01f);
		if (const UVornicNewPortalDesktopLoadingOverlay* Shown = UI->GetLoadingWidget(Overlay))
		{
			if (Captions.IsEmpty() || Captions.Last() != Shown->GetCaption())
			{
				Captions.Add(Shown->GetCaption());
			}
		}
		return bAfter;
	}));
	// The package is published twice, but only a change of caption is recorded, so the first text
	// appears once and the second follows when the server is asked for.
	EXPECT_EQ(Captions, TArray<FString>({UVornicNewPortalController::LocalizedMessage(TEXT("UpdatingVRPackage")),
		UVornicNewPortalController::LocalizedMessage(TEXT("AllocatingServer"))}));
	// The check before compares two results of the same lookup and would hold even if the lookup
	// gave back its key for a missing text. This one fails in that case.
	EXPECT_FALSE(Captions.Contains(TEXT("AllocatingServer"))) << "a caption shown as its key";
	EXPECT_EQ(UI->GetLoadingWidget(Overlay), nullptr);
	EXPECT_TRUE(Manager->AmIInLobby());
	std::vector<std::string> Packages;
	for (const VornicTest::FWebServiceRequest& Request : Service->Requests())
	{
		if (Request.Target == "/lobby/update/vrpackage")
		{
			TSharedPtr<FJsonObject> Body;
			ASSERT_TRUE(FVornicRestAPI::StringToJSON(UTF8_TO_TCHAR(Request.Body.c_str()), Body));
			Packages.push_back(TCHAR_TO_UTF8(*Body->GetStringField(TEXT("vrpackage_guid"))));
		}
	}
	// The order counts: first the empty package, then the lobby's own. Publishing a package that
	// the lobby already has is no change, so without the clearing step the members would not be
	// told anew.
	EXPECT_EQ(Packages, (std::vector<std::string>{"", "pkg-1"}));
}

TEST_F(PartyManagerTest, TheHostTakesItsPublishedPackageOnlyWhenItsPartyReportsItBack)
{
	EnterLobby(TEXT("lob-4"), TEXT("me"));
	const TSharedRef<const FUniqueNetId> Me = FUniqueNetIdVornic::Create(TEXT("me"));
	// The queue with the web service's answers (the package tasks the host queues ask it).
	const auto Pump = [this](const std::function<bool()>& Done, double Seconds = 20.0) { return PumpServices(Done, Seconds); };
	bool bAfter = false;
	World->GetQueue()->QueueAsyncTask(new FVornicSetVRPackageGUIDTask(Manager, Parties, Me, TEXT("pkg-2")));
	World->GetQueue()->AddGenericToInQueue([&bAfter] { bAfter = true; });
	// Gives the task time to publish and start waiting. Reports sent before that could not show
	// whether it picks out the right one.
	Pump([] { return false; }, 0.2);
	// Reports of another party, or of another namespace, are not the one it waits for.
	SendData(TEXT("lob-9"), TEXT("vrpackage_guid"), {});
	SendData(TEXT("lob-4"), TEXT("start_state"), {});
	Pump([] { return false; }, 0.2);
	EXPECT_FALSE(bAfter);
	EXPECT_EQ(Manager->CurrentVRPackageGUID, TEXT("pkg-1"));
	// Its own party's report: the published GUID is taken (not what the report carries).
	UPartyEventListener* Ready = NewObject<UPartyEventListener>();
	// A dynamic delegate can only be bound to a function of a UObject, so a listener object counts
	// the calls where other tests use a lambda.
	Manager->VRPackageReadyEvent.AddDynamic(Ready, &UPartyEventListener::OnPackageReady);
	// The report does no more than confirm. Its party id matches in other letters, and the package
	// it names is ignored: the manager takes "pkg-2", the GUID that this task published.
	SendData(TEXT("LOB-4"), TEXT("vrpackage_guid"), {{TEXT("vrpackage_guid"), TEXT("other")}});
	ASSERT_TRUE(Pump([&] { return bAfter; }));
	EXPECT_EQ(Manager->CurrentVRPackageGUID, TEXT("pkg-2"));
	// The new package's tasks follow: its record is looked for once.
	ASSERT_TRUE(Pump([&] { return Ready->PackagesReady == 1; }));
	// The same package published again (in other letters) is no change: nothing more is queued.
	bAfter = false;
	World->GetQueue()->QueueAsyncTask(new FVornicSetVRPackageGUIDTask(Manager, Parties, Me, TEXT("PKG-2")));
	World->GetQueue()->AddGenericToInQueue([&bAfter] { bAfter = true; });
	Pump([] { return false; }, 0.2);
	SendData(TEXT("lob-4"), TEXT("vrpackage_guid"), {});
	ASSERT_TRUE(Pump([&] { return bAfter; }));
	// A package task queued by mistake would run after the publishing task has ended. The extra
	// 0.3 s gives it time to be counted before the check that the number is still 1.
	Pump([] { return false; }, 0.3);
	EXPECT_EQ(Ready->PackagesReady, 1);
	EXPECT_EQ(Manager->CurrentVRPackageGUID, TEXT("pkg-2"));
	Manager->VRPackageReadyEvent.RemoveDynamic(Ready, &UPartyEventListener::OnPackageReady);

	// A member publishes nothing: the manager is reset and the queue goes on.
	Manager->HostId = FUniqueNetIdVornic::Create(TEXT("other"));
	bAfter = false;
	World->GetQueue()->QueueAsyncTask(new FVornicSetVRPackageGUIDTask(Manager, Parties, Me, TEXT("pkg-3")));
	World->GetQueue()->AddGenericToInQueue([&bAfter] { bAfter = true; });
	// No report is sent in this part. The task must end by itself because the user is not the
	// host, and not because it waited out its time.
	ASSERT_TRUE(Pump([&] { return bAfter; }));
	EXPECT_FALSE(Manager->AmIInLobby());

	// No report at all: the task gives up after its time-out, changing nothing, and the queue goes on.
	EnterLobby(TEXT("lob-5"), TEXT("me"));
	bAfter = false;
	FPlatformTime::EnableManualClock();
	World->GetQueue()->QueueAsyncTask(new FVornicSetVRPackageGUIDTask(Manager, Parties, Me, TEXT("pkg-4")));
	World->GetQueue()->AddGenericToInQueue([&bAfter] { bAfter = true; });
	Pump([] { return false; }, 0.2);
	// Kept in a variable and checked later, so that a failure here cannot end the test while the
	// clock is still stopped.
	const bool bWaited = !bAfter;
	FPlatformTime::AdvanceManualClock(FVornicSetVRPackageGUIDTask::ReportTimeoutSeconds + 1.0);
	const bool bWentOn = Pump([&] { return bAfter; });
	FPlatformTime::DisableManualClock();
	EXPECT_TRUE(bWaited);
	ASSERT_TRUE(bWentOn);
	// "pkg-1" is what EnterLobby put there. The unconfirmed "pkg-4" was not taken, so the host
	// goes on with the package that the lobby last agreed on.
	EXPECT_EQ(Manager->CurrentVRPackageGUID, TEXT("pkg-1"));
	// A report after the end reaches nothing.
	SendData(TEXT("lob-5"), TEXT("vrpackage_guid"), {});
	Pump([] { return false; }, 0.1);
	EXPECT_EQ(Manager->CurrentVRPackageGUID, TEXT("pkg-1"));
}

TEST_F(PartyManagerTest, TheLobbysPackageRecordComesFromThisDeviceOrTheWebServiceAndIsToldEachTime)
{
	EnterLobby(TEXT("lob-6"), TEXT("other"));
	UPartyEventListener* Listener = NewObject<UPartyEventListener>();
	Manager->VRPackageReadyEvent.AddDynamic(Listener, &UPartyEventListener::OnPackageReady);
	// Counts the requests for one package's record, matching the whole target. Zero therefore
	// means that the device's own record was used, and a number above one would show a repeated
	// request.
	const auto Asked = [this](const char* Guid) {
		const std::string Target = std::string("/item/display/") + Guid;
		int32 Count = 0;
		for (const VornicTest::FWebServiceRequest& Request : Service->Requests())
		{
			Count += Request.Target == Target ? 1 : 0;
		}
		return Count;
	};

	// A package this device knows: its record, without a request.
	StoreRecord(TEXT("pkg-here"), static_cast<int32>(EModelStatus::eSAVED));
	Manager->CurrentVRPackageGUID = TEXT("pkg-here");
	ASSERT_TRUE(RunTask(new FOnlineAsyncTaskVornicOnNewVRPackage(Manager)));
	ASSERT_TRUE(Manager->CurrentVRPackage.IsValid());
	EXPECT_EQ(Manager->CurrentVRPackage->Guid, TEXT("pkg-here"));
	EXPECT_EQ(Asked("pkg-here"), 0);

	// No package at all is ready at once.
	Manager->CurrentVRPackageGUID.Empty();
	// With an empty GUID there is nothing to look for, and the listeners are told that the lobby
	// is ready.
	ASSERT_TRUE(RunTask(new FOnlineAsyncTaskVornicOnNewVRPackage(Manager)));

	// A package the web service knows: kept in the settings database, but not in the main library.
	Service->SetAnswerForAll(0, std::string());
	// The service marks this package as part of the main library. The record stored below must not
	// take that over: a package that is only visited in a lobby would otherwise turn up among the
	// user's own.
	Service->SetAnswer("GET", "/item/display/pkg-web", 200, R"({"status":true,"data":{"guid":"pkg-web","title":"Web","is_main":1}})");
	Service->SetAnswer("GET", "/item/display/pkg-gone", 200, R"({"status":false,"status_code":"E_000404"})");
	Manager->CurrentVRPackageGUID = TEXT("pkg-web");
	ASSERT_TRUE(RunTask(new FOnlineAsyncTaskVornicOnNewVRPackage(Manager)));
	ASSERT_TRUE(Manager->CurrentVRPackage.IsValid());
	EXPECT_EQ(Manager->CurrentVRPackage->Guid, TEXT("pkg-web"));
	TSharedPtr<FVRPackageMetaData> Stored;
	ASSERT_TRUE(FVornicDatabaseManager::Get()->GetVRPackage(TEXT("pkg-web"), Stored, EModelCategory::eNONE, FString()));
	EXPECT_FALSE(Stored->bShowMain);
	EXPECT_EQ(Asked("pkg-web"), 1);

	// A package nobody knows: the old record is gone and the lobby hears it is not ready.
	Manager->CurrentVRPackageGUID = TEXT("pkg-gone");
	ASSERT_TRUE(RunTask(new FOnlineAsyncTaskVornicOnNewVRPackage(Manager)));
	EXPECT_FALSE(Manager->CurrentVRPackage.IsValid());
	// One entry for each of the four tasks above: the record on this device, no package at all,
	// the record from the web service, and the package that the service does not know. A failure
	// is told as well, so nobody is left waiting for it.
	EXPECT_EQ(Listener->Told, (TArray<bool>{true, true, true, false}));
	Manager->VRPackageReadyEvent.RemoveDynamic(Listener, &UPartyEventListener::OnPackageReady);
}

namespace
{
	using VornicXmppTests::FXmppRoomWatcher;
	using VornicXmppTests::FXmppTestServer;

	// The lobby's room on a local chat server: this viewer is logged in and in the room, and a
	// second member records what it says there.
	class PartyPackageDownload : public PartyManagerTest
	{
	protected:
		// One chat server serves the whole suite, since starting it for each test would be slow.
		// The pointer stays null where the server program is not installed, and every test then
		// skips itself.
		static void SetUpTestSuite() { Chat.reset(FXmppTestServer::IsAvailable() ? FXmppTestServer::StartWithUsers({"me", "watcher"}) : nullptr); }
		static void TearDownTestSuite() { Chat.reset(); }

		void SetUp() override
		{
			if (!Chat)
			{
				GTEST_SKIP() << "prosody is not available";
			}
			PartyManagerTest::SetUp();
			// Must come after the base class has set up the configuration and before the login,
			// which connects to the address, port and certificate named here.
			GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerHost"), TEXT("127.0.0.1"), GEngineIni);
			GConfig->SetInt(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerPort"), Chat->GetPort(), GEngineIni);
			GConfig->SetString(TEXT("XMPP"), TEXT("CAFile"), UTF8_TO_TCHAR(Chat->GetCertificate().c_str()), GEngineIni);
			FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get();
			Xmpp->Login(TEXT("me"), TEXT("me-pw"), TEXT("localhost"));
			ASSERT_TRUE(PumpServices([Xmpp] { return Xmpp->GetLoginStatus() == TEXT("LoggedIn"); }));
			ASSERT_TRUE(Xmpp->JoinMUCRoom(TEXT("lob-7"), TEXT("me")));
			// JoinMUCRoom only starts the join. The room's id appears once the server has let the
			// viewer in, and it may come back in other letters.
			ASSERT_TRUE(PumpServices([Xmpp] { return Xmpp->GetCurrentRoomId().Equals(TEXT("lob-7"), ESearchCase::IgnoreCase); }));
			// The second member enters before any test sends something, so that it hears the first
			// message too. A progress value sent to the room earlier could be missed.
			ASSERT_TRUE(Watcher.Join(*Chat, TEXT("watcher"), TEXT("lob-7")));
			EnterLobby(TEXT("lob-7"), TEXT("other"));
		}

		void TearDown() override
		{
			// A skipped test still gets its TearDown, but SetUp stopped before it built anything.
			if (!Chat)
			{
				return;
			}
			FVornicXMPPManager::Get()->Shutdown();
			// The logout ends in the background, and the pumping needs the world. The base class,
			// which destroys the world, therefore comes last. The wait is limited to 5 s so that a
			// stuck connection cannot hold up the suite.
			PumpServices([] { return FVornicXMPPManager::Get()->GetLoginStatus().IsEmpty(); }, 5.0);
			PartyManagerTest::TearDown();
		}

		// The progress values of one kind the room heard from this viewer, once it heard Count of them.
		TArray<int32> HeardProgress(int32 Count, const TCHAR* Kind = TEXT("lobby_vrpackage_download_progress"))
		{
			// The result is ignored on purpose: if too few messages come within 10 s, those that
			// did are returned and the caller's comparison shows which are missing. More than
			// Count are returned as well, so an extra message also fails the caller.
			PumpServices([&] { return Watcher.HeardOfType(Kind).Num() >= Count; }, 10.0);
			TArray<int32> Values;
			for (const FXmppRoomWatcher::FMessage& Message : Watcher.HeardOfType(Kind))
			{
				EXPECT_EQ(Message.Body->GetStringField(TEXT("lobby_guid")), TEXT("lob-7"));
				EXPECT_EQ(Message.Body->GetStringField(TEXT("game_session_guid")), TEXT("gs-1"));
				EXPECT_EQ(Message.Body->GetStringField(TEXT("vrpackage_guid")), Manager->CurrentVRPackageGUID);
				Values.Add(static_cast<int32>(Message.Body->GetIntegerField(TEXT("progress"))));
			}
			// Forgets everything heard so far, so that each call returns only what came since the
			// one before. Messages of other kinds go too, and a test that wants them has to read
			// them first.
			Watcher.Heard.Reset();
			return Values;
		}

		static inline std::unique_ptr<FXmppTestServer> Chat;
		FXmppRoomWatcher Watcher;
	};
}

TEST_F(PartyPackageDownload, TheRoomHearsTheStartAndTheEndOfAMembersDownload)
{
	// The package is on this device already: the start, and the end once the task is delivered.
	Manager->CurrentVRPackageGUID = TEXT("pkg-saved");
	// The status is a set of bits. This record is both on the device and in the cloud, and being
	// on the device is what makes a download unnecessary. The next record has only the cloud bit
	// and has to ask the web service.
	Manager->CurrentVRPackage = StoreRecord(TEXT("pkg-saved"), static_cast<int32>(EModelStatus::eSAVED) | static_cast<int32>(EModelStatus::eCLOUD));
	ASSERT_TRUE(RunTask(new FOnlineAsyncTaskVornicDownloadVRPackage(Manager)));
	EXPECT_EQ(HeardProgress(2), (TArray<int32>{0, 100}));

	// A download the web service refuses ends with -1.
	Manager->CurrentVRPackageGUID = TEXT("pkg-cloud");
	Manager->CurrentVRPackage = StoreRecord(TEXT("pkg-cloud"), static_cast<int32>(EModelStatus::eCLOUD));
	ASSERT_TRUE(RunTask(new FOnlineAsyncTaskVornicDownloadVRPackage(Manager)));
	EXPECT_EQ(HeardProgress(2), (TArray<int32>{0, -1}));

	// Without a record there is nothing to download: the start, then the failure.
	Manager->CurrentVRPackage.Reset();
	ASSERT_TRUE(RunTask(new FOnlineAsyncTaskVornicDownloadVRPackage(Manager)));
	EXPECT_EQ(HeardProgress(2), (TArray<int32>{0, -1}));

	// Outside a lobby the task fails at once and the room hears nothing: the next download's two
	// messages are all it hears.
	Manager->PartyId.Reset();
	ASSERT_TRUE(RunTask(new FOnlineAsyncTaskVornicDownloadVRPackage(Manager)));
	// Entering again also sets the package to "pkg-1", so the package and its record must be set
	// after this call and not before it.
	EnterLobby(TEXT("lob-7"), TEXT("other"));
	Manager->CurrentVRPackageGUID = TEXT("pkg-saved");
	Manager->CurrentVRPackage = StoreRecord(TEXT("pkg-saved"), static_cast<int32>(EModelStatus::eSAVED));
	ASSERT_TRUE(RunTask(new FOnlineAsyncTaskVornicDownloadVRPackage(Manager)));
	// Silence cannot be waited for directly. Had the task outside the lobby sent its own 0 and its
	// failure, they would stand in front of these two values and the list would be longer.
	EXPECT_EQ(HeardProgress(2), (TArray<int32>{0, 100}));
}

// The lobby follows how far this member has read the scene's document: only while the party plays a
// game session, and -1 when this member's connection fails.
TEST_F(PartyPackageDownload, TheRoomHearsTheReadingProgressOnlyInAGameSessionAndMinusOneWhenTheConnectionFails)
{
	const TCHAR* Kind = TEXT("lobby_vrpackage_read_progress");
	Manager->OnReadDocumetUpdate(40);
	Manager->HandleNetworkFailure(nullptr, nullptr, ENetworkFailure::ConnectionLost, TEXT("lost"));
	// The failure is reported through the same kind of message as the progress. The lobby sees -1
	// after 40 and knows that this member is no longer reading.
	EXPECT_EQ(HeardProgress(2, Kind), (TArray<int32>{40, -1}));

	// Between game sessions nothing is sent; the next value once one runs again is all the room hears.
	const TSharedRef<FOnlinePartyVornic> Lobby = Parties->GetOrCreateParty(FOnlinePartyIdVornic(TEXT("lob-7")));
	Lobby->CurrentGameSessionId.Reset();
	Manager->OnReadDocumetUpdate(60);
	Manager->HandleNetworkFailure(nullptr, nullptr, ENetworkFailure::ConnectionLost, TEXT("lost"));
	// The session is put back so that one more value can be sent. It marks the end of the silent
	// stretch: 60 or -1, had they been sent, would have reached the room before the 100.
	Lobby->CurrentGameSessionId = FUniqueNetIdVornic::Create(TEXT("gs-1"));
	Manager->OnReadDocumetUpdate(100);
	EXPECT_EQ(HeardProgress(1, Kind), (TArray<int32>{100}));
}

// A package change that comes while the game instance has no world (a map change) is tried again
// every 0.2 s, at most 50 times, and handled at the first try that finds a world.
TEST_F(PartyManagerTest, APackageChangeWithoutAWorldIsTriedAgainUntilOneIsThereAtMostFiftyTimes)
{
	EnterLobby(TEXT("lob-w"), TEXT("other"));
	UPartyEventListener* Ready = NewObject<UPartyEventListener>();
	Manager->VRPackageReadyEvent.AddDynamic(Ready, &UPartyEventListener::OnPackageReady);
	FWorldContext* Context = World->GetGameInstance()->GetWorldContext();
	ASSERT_NE(Context, nullptr);
	UWorld* Level = Context->World();
	FTSTicker& Ticker = FTSTicker::GetCoreTicker();

	// Plays the moment of a map change in which the game instance has no world. The level is kept
	// in a variable, to be put back when the retry should find one and again before the test ends.
	Context->SetCurrentWorld(nullptr);
	Manager->HandleClientVRPackageChange();
	EXPECT_EQ(Manager->WorldWaitRetries, 1);
	// The ticker is moved by hand, so no real time is needed. At 0.15 s the retry is not yet due;
	// the next step brings it to 0.25 s, past the 0.2 s, and the second try is counted.
	Ticker.Tick(0.15f);
	EXPECT_EQ(Manager->WorldWaitRetries, 1) << "not tried again before 0.2 s";
	Ticker.Tick(0.1f);
	EXPECT_EQ(Manager->WorldWaitRetries, 2);
	Context->SetCurrentWorld(Level);
	Ticker.Tick(0.25f);
	EXPECT_EQ(Manager->WorldWaitRetries, 0) << "the try that finds a world handles the change";
	ASSERT_TRUE(PumpServices([&] { return Ready->PackagesReady == 1; }));

	// No world for good: fifty tries, then the change is dropped and queues nothing later.
	Context->SetCurrentWorld(nullptr);
	Manager->HandleClientVRPackageChange();
	// Each tick of 0.25 s is longer than the 0.2 s between tries, so each can fire a retry. The
	// direct call was the first, 49 ticks bring the count to 50, and it stays there through the
	// remaining ticks.
	for (int32 Try = 0; Try < 60; ++Try)
	{
		Ticker.Tick(0.25f);
	}
	EXPECT_EQ(Manager->WorldWaitRetries, 50);
	Context->SetCurrentWorld(Level);
	Ticker.Tick(0.25f);
	PumpServices([] { return false; }, 0.3);
	// The world is back, yet the count is still the 1 from the first part: the dropped change has
	// left no retry behind that could handle it late.
	EXPECT_EQ(Ready->PackagesReady, 1);
	Manager->VRPackageReadyEvent.RemoveDynamic(Ready, &UPartyEventListener::OnPackageReady);
}

TEST_F(PartyManagerTest, SigningOutOfAGameSessionReturnsToThePortalUnlessATravelWaitsAndAlwaysForgetsTheParty)
{
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	UPartyEventListener* Events = NewObject<UPartyEventListener>(Manager);
	Manager->LeavePartyCompleteEvent.AddDynamic(Events, &UPartyEventListener::OnLeft);
	// A reference into the listener, so the later checks see each new call without reading the
	// field again.
	int32& Left = Events->Left;

	EnterLobby(TEXT("lob-1"), TEXT("host"));
	Manager->ConnectionString = TEXT("10.0.0.1:7777");
	// The address and the scene mode together stand for a running game session. The last part of
	// this test keeps the address but switches to the portal mode, and nothing travels then.
	UI->UIMode = EUIMode::eSCENE;
	SetPendingTravel(FString());
	Manager->OnVornicLogout();
	EXPECT_EQ(Left, 1);
	EXPECT_FALSE(PendingTravel().IsEmpty()) << "back to the portal level";
	EXPECT_FALSE(Manager->AmIInLobby());
	EXPECT_TRUE(Manager->ConnectionString.IsEmpty());

	// A travel that waits already is left alone.
	EnterLobby(TEXT("lob-1"), TEXT("host"));
	Manager->ConnectionString = TEXT("10.0.0.1:7777");
	SetPendingTravel(TEXT("/Game/Maps/Elsewhere"));
	Manager->OnVornicLogout();
	EXPECT_EQ(PendingTravel(), TEXT("/Game/Maps/Elsewhere"));
	EXPECT_EQ(Left, 2);
	EXPECT_FALSE(Manager->AmIInLobby());

	// In the portal, or without a party, nothing travels; with nothing to leave nothing is told.
	SetPendingTravel(FString());
	EnterLobby(TEXT("lob-1"), TEXT("host"));
	Manager->ConnectionString = TEXT("10.0.0.1:7777");
	UI->UIMode = EUIMode::ePORTAL;
	Manager->OnVornicLogout();
	// The second sign-out finds no party, so it tells nobody. The count ends at 3 and not at 4.
	Manager->OnVornicLogout();
	EXPECT_TRUE(PendingTravel().IsEmpty());
	EXPECT_EQ(Left, 3);
}

TEST_F(PartyManagerTest, OnlyTheFirstScheduledSessionNoticeOpensItsSessionAndOnlyWhenUnreadAndOpenEnded)
{
	UVornicNotificationManager* Notifications = World->GetGameInstance()->GetNotificationManager();
	ASSERT_NE(Notifications, nullptr);
	const auto Notice = [](const TCHAR* Ref, ENotificationKind Kind, bool bRead, const TCHAR* Expiry)
	{
		TSharedPtr<FNotificationItem> Item = MakeShared<FNotificationItem>();
		Item->ref_notification_id = Ref;
		Item->Kind = Kind;
		Item->is_read = bRead;
		Item->expiration_date = Expiry;
		return Item;
	};
	struct FCase
	{
		const TCHAR* Name;
		bool bFirstRead;
		const TCHAR* FirstExpiry;
		const TCHAR* Opened;
	};
	const FCase Cases[] = {
		{TEXT("unread, open-ended"), false, TEXT(""), TEXT("s-1")},
		{TEXT("already read"), true, TEXT(""), TEXT("")},
		{TEXT("with an expiry"), false, TEXT("2027-01-01T00:00:00Z"), TEXT("")},
	};
	for (const FCase& Case : Cases)
	{
		// Every case starts from a reset manager. The second and third expect an empty session id
		// although the first has just stored "s-1".
		Manager->Reset();
		const TSharedPtr<FNotificationItem> Other = Notice(TEXT("msg"), ENotificationKind::Message, false, TEXT(""));
		const TSharedPtr<FNotificationItem> First = Notice(TEXT("s-1"), ENotificationKind::ScheduledSession, Case.bFirstRead, Case.FirstExpiry);
		const TSharedPtr<FNotificationItem> Second = Notice(TEXT("s-2"), ENotificationKind::ScheduledSession, false, TEXT(""));
		// The plain message comes first and must be passed over. "s-2" would qualify in every
		// case, so it shows that the search stops at the first scheduled session even when that
		// one is not opened.
		Notifications->Notifications = {Other, First, Second};
		Manager->OnNotificationsUpdated();
		EXPECT_EQ(Manager->PendingScheduledSessionId, Case.Opened) << TCHAR_TO_UTF8(Case.Name);
		// Opening a notice also marks it read, which keeps the next update from opening it again.
		// In the case with an expiry nothing opens, and the unread notice stays unread.
		EXPECT_EQ(First->is_read, Case.bFirstRead || !FString(Case.Opened).IsEmpty()) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_FALSE(Second->is_read) << TCHAR_TO_UTF8(Case.Name) << ": only the first of its kind is looked at";
		EXPECT_FALSE(Other->is_read) << TCHAR_TO_UTF8(Case.Name);
	}

	// Inside a party the notices wait.
	EnterLobby(TEXT("lob-1"), TEXT("host"));
	Manager->PendingScheduledSessionId.Empty();
	Notifications->Notifications = {Notice(TEXT("s-3"), ENotificationKind::ScheduledSession, false, TEXT(""))};
	Manager->OnNotificationsUpdated();
	EXPECT_TRUE(Manager->PendingScheduledSessionId.IsEmpty());
	Notifications->Notifications.Reset();
}

TEST_F(PartyManagerTest, LeavingOrANewPackageDuringTheGameSessionFirstReturnsToThePortal)
{
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	for (const bool bInSession : {false, true})
	{
		// Leaving: the overlay says so while the party interface leaves.
		EnterLobby(TEXT("lob-2"), TEXT("host"));
		// An address means that the member is on a server, an empty text that it is still in the
		// portal. The same steps run for both, and only the first may ask for a travel.
		Manager->ConnectionString = bInSession ? TEXT("10.0.0.1:7777") : TEXT("");
		SetPendingTravel(FString());
		Manager->LeaveParty();
		EXPECT_EQ(PendingTravel().IsEmpty(), !bInSession) << bInSession;
		ASSERT_NE(UI->GetLoadingWidget(Manager->LoadingId), nullptr);
		EXPECT_EQ(UI->GetLoadingWidget(Manager->LoadingId)->GetCaption(), UVornicNewPortalController::LocalizedMessage(TEXT("LeavingSession")));
		// The party is kept while the leave runs and forgotten at its end, which is also when the
		// overlay goes.
		ASSERT_TRUE(PumpServices([&] { return !Manager->AmIInLobby(); })) << "the leave's end forgets the party";
		EXPECT_EQ(UI->GetLoadingWidget(Manager->LoadingId), nullptr);

		// A member told of the host's new package: out of the old package's session first.
		EnterLobby(TEXT("lob-2"), TEXT("host"));
		// The report sent below is empty. The manager finds the new package in the lobby's running
		// session, so that session has to name "pkg-2" before the report arrives.
		AddSession(TEXT("lob-2"), TEXT("gs-2"), TEXT("Pending"), TEXT("pkg-2"));
		Manager->ConnectionString = bInSession ? TEXT("10.0.0.1:7777") : TEXT("");
		SetPendingTravel(FString());
		SendData(TEXT("lob-2"), TEXT("vrpackage_guid"), {});
		EXPECT_EQ(Manager->CurrentVRPackageGUID, TEXT("pkg-2"));
		EXPECT_EQ(PendingTravel().IsEmpty(), !bInSession) << bInSession;
		Manager->Reset();
	}
}

TEST_F(PartyManagerTest, ALeaveThatEndsAfterTheNextJoinStartedHidesItsOwnOverlay)
{
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	UI->UIMode = EUIMode::ePORTAL;
	EnterLobby(TEXT("lob-2"), TEXT("host"));
	Manager->LeaveParty();
	// The next join replaces LoadingId, so the leave's overlay has to be remembered here. The
	// leave itself needs the same care: if it hid whatever LoadingId names at its end, it would
	// close the join's overlay and leave its own on screen.
	const FGuid Leaving = Manager->LoadingId;
	ASSERT_NE(UI->GetLoadingWidget(Leaving), nullptr);
	// The user joins again before the leave has ended.
	Manager->PartyId.Reset();
	Manager->JoinParty(TEXT("lob-2"));
	const FGuid Joining = Manager->LoadingId;
	ASSERT_NE(Joining, Leaving);
	FOnlineAsyncTaskManagerVornic* OnlineTasks = Subsystem->GetAsyncTaskManager();
	// Both operations must be over on both sides, in the manager and in the online services'
	// queue. Only then can a leftover overlay be told from one that is still needed.
	ASSERT_TRUE(PumpServices([&] { return !Manager->bJoining && !OnlineTasks->HasActiveTask() && OnlineTasks->NumQueuedSerialTasks() == 0; }, 40.0));
	PumpServices([] { return false; }, 0.2);
	EXPECT_EQ(UI->GetLoadingWidget(Leaving), nullptr) << "the leave's overlay stays on screen";
	EXPECT_EQ(UI->GetLoadingWidget(Joining), nullptr);
}

TEST_F(PartyManagerTest, AKickedUserLeavesItsPartyAndItsGameSessionWhileOthersAreOnlyTold)
{
	EnterLobby(TEXT("lob-1"), TEXT("host"));
	Manager->ConnectionString = TEXT("10.0.0.1:7777");
	SetPendingTravel(FString());
	UPartyEventListener* Events = NewObject<UPartyEventListener>(Manager);
	Manager->LeavePartyCompleteEvent.AddDynamic(Events, &UPartyEventListener::OnLeft);
	const TSharedRef<const FUniqueNetId> Me = FUniqueNetIdVornic::Create(TEXT("me"));
	Parties->OnPartyMemberExitedDelegates.Broadcast(*Me, FOnlinePartyIdVornic(TEXT("lob-1")), *FUniqueNetIdVornic::Create(TEXT("ME")), EMemberExitedReason::Kicked);
	// The travel is asked for inside the broadcast, without waiting for the leave, which has to go
	// through the online services first. Forgetting the party comes later, at the end of that
	// leave.
	EXPECT_FALSE(PendingTravel().IsEmpty()) << "out of the game session at once";
	ASSERT_TRUE(PumpServices([&] { return !Manager->AmIInLobby(); })) << "the leave completes and forgets the party";
	EXPECT_EQ(Events->Left, 1);
}

TEST_F(PartyManagerTest, AJoinIntoARunningSessionFetchesItsPackageOnlyWhenThisClientCanPlayIt)
{
	struct FCase
	{
		const TCHAR* Name;
		const TCHAR* Status;
		const TCHAR* Package;
		const TCHAR* Version;
		bool bFetches;
	};
	const FCase Cases[] = {
		{TEXT("started"), TEXT("STARTED"), TEXT("pkg-1"), TEXT("v1"), true},
		{TEXT("pending"), TEXT("Pending"), TEXT("pkg-1"), TEXT("V1"), true},
		{TEXT("ended"), TEXT("Ended"), TEXT("pkg-1"), TEXT("v1"), false},
		{TEXT("no package"), TEXT("Started"), TEXT(""), TEXT("v1"), false},
		{TEXT("another version"), TEXT("Started"), TEXT("pkg-1"), TEXT("v2"), false},
	};
	for (const FCase& Case : Cases)
	{
		// All cases share one lobby. Entering it again, filing "gs-1" anew and replacing the
		// member's version overwrite everything that a case changes.
		EnterLobby(TEXT("lob-1"), TEXT("host"));
		AddSession(TEXT("lob-1"), TEXT("gs-1"), Case.Status, Case.Package);
		Parties->FindParty(FOnlinePartyIdVornic(TEXT("lob-1")))->Members[TEXT("me")]->Attributes.Add(TEXT("network_version"), Case.Version);
		UPartyEventListener* Events = NewObject<UPartyEventListener>(Manager);
		Manager->VRPackageReadyEvent.AddDynamic(Events, &UPartyEventListener::OnPackageReady);
		bool bAfter = false;
		// Calls the end of a join directly, so no join has to run. A package task, if there is
		// one, is queued before the callable on the next line, and once that has run the count is
		// final.
		Manager->OnJoinPartyComplete(true, 1);
		World->GetQueue()->AddGenericToInQueue([&bAfter] { bAfter = true; });
		ASSERT_TRUE(PumpServices([&] { return bAfter; })) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Events->PackagesReady, Case.bFetches ? 1 : 0) << TCHAR_TO_UTF8(Case.Name);
		// A client that cannot play the session still stays in the lobby; only the package is not
		// fetched.
		EXPECT_TRUE(Manager->AmIInLobby()) << TCHAR_TO_UTF8(Case.Name);
		Manager->VRPackageReadyEvent.RemoveDynamic(Events, &UPartyEventListener::OnPackageReady);
	}
}

TEST_F(PartyManagerTest, TheEndOfTheGameSessionTakesTheMemberBackToThePortalAndSaysWhenTheServerWentAway)
{
	int32 Disconnected = 0;
	Manager->OnServerDisconnected.AddLambda([&Disconnected] { ++Disconnected; });
	struct FCase
	{
		const TCHAR* Reason;
		int32 Disconnects;
	};
	// The counter is not put back between the two cases, so the expected numbers are running
	// totals: the lost server raises it to 1, and the host's ending leaves it at 1.
	for (const FCase& Case : {FCase{TEXT("Server_Disconnected"), 1}, FCase{TEXT("host_ended"), 1}})
	{
		EnterLobby(TEXT("lob-1"), TEXT("host"));
		AddSession(TEXT("lob-1"), TEXT("gs-0"), TEXT("Ended"), TEXT("pkg-1"), true);
		Parties->FindParty(FOnlinePartyIdVornic(TEXT("lob-1")))->GetPreviousGameSession()->EndReason = Case.Reason;
		Manager->ConnectionString = TEXT("10.0.0.1:7777");
		Manager->bNetworkFailure = true;
		SetPendingTravel(FString());
		SendData(TEXT("lob-1"), TEXT("lobby_game_session_ended"), {});
		EXPECT_EQ(Disconnected, Case.Disconnects) << TCHAR_TO_UTF8(Case.Reason);
		EXPECT_TRUE(Manager->ConnectionString.IsEmpty()) << TCHAR_TO_UTF8(Case.Reason);
		EXPECT_FALSE(Manager->bNetworkFailure) << TCHAR_TO_UTF8(Case.Reason);
		EXPECT_FALSE(PendingTravel().IsEmpty()) << TCHAR_TO_UTF8(Case.Reason);
	}

	// Without a previous session the entry changes nothing.
	EnterLobby(TEXT("lob-2"), TEXT("host"));
	Manager->ConnectionString = TEXT("10.0.0.1:7777");
	SetPendingTravel(FString());
	// The reason for the end is read from the previous session. This lobby has none, so there is
	// nothing to tell and the member stays where it is.
	SendData(TEXT("lob-2"), TEXT("lobby_game_session_ended"), {});
	EXPECT_EQ(Manager->ConnectionString, TEXT("10.0.0.1:7777"));
	EXPECT_TRUE(PendingTravel().IsEmpty());
}

TEST_F(PartyManagerTest, TheHostIsSentToTheVersionHelpOncePerPartyWhenAMemberOfAnotherVersionJoins)
{
	UPartyEventListener* Events = NewObject<UPartyEventListener>(Manager);
	Manager->PartyMemberJoinedEvent.AddDynamic(Events, &UPartyEventListener::OnMemberJoined);
	int32& Joined = Events->MembersJoined;
	const TSharedRef<const FUniqueNetId> Me = FUniqueNetIdVornic::Create(TEXT("me"));
	const auto AddMember = [this](const TCHAR* Lobby, const TCHAR* Id, const TCHAR* Version)
	{
		// Puts the member into the party's table before the event is broadcast. The handler reads
		// the newcomer's version from there, and the event itself carries only ids.
		Parties->FindParty(FOnlinePartyIdVornic(Lobby))->GetOrCreateMember(FUniqueNetIdVornic::Create(Id))->Attributes.Add(TEXT("network_version"), Version);
	};
	// A member: never.
	EnterLobby(TEXT("lob-1"), TEXT("host"));
	AddMember(TEXT("lob-1"), TEXT("ann"), TEXT("v0"));
	Parties->OnPartyMemberJoinedDelegates.Broadcast(*Me, FOnlinePartyIdVornic(TEXT("lob-1")), *FUniqueNetIdVornic::Create(TEXT("ann")));
	EXPECT_FALSE(Manager->bVersionHelpShown);
	EXPECT_EQ(Joined, 1);

	// The host: for the first member of another version only.
	EnterLobby(TEXT("lob-2"), TEXT("me"));
	Manager->bVersionHelpShown = false;
	AddMember(TEXT("lob-2"), TEXT("bob"), TEXT("V1"));
	// The member was added as "bob" and is reported as "BOB". It has to be found all the same, and
	// its "V1" has to match the party's "v1".
	Parties->OnPartyMemberJoinedDelegates.Broadcast(*Me, FOnlinePartyIdVornic(TEXT("lob-2")), *FUniqueNetIdVornic::Create(TEXT("BOB")));
	EXPECT_FALSE(Manager->bVersionHelpShown) << "the same version in other letters";
	AddMember(TEXT("lob-2"), TEXT("cy"), TEXT("v9"));
	Parties->OnPartyMemberJoinedDelegates.Broadcast(*Me, FOnlinePartyIdVornic(TEXT("lob-2")), *FUniqueNetIdVornic::Create(TEXT("cy")));
	EXPECT_TRUE(Manager->bVersionHelpShown);
	// Counts ann, bob and cy: members are told whatever their version is. The unknown member below
	// does not raise it.
	EXPECT_EQ(Joined, 3);
	// A member who is not in the table ends the handling.
	Parties->OnPartyMemberJoinedDelegates.Broadcast(*Me, FOnlinePartyIdVornic(TEXT("lob-2")), *FUniqueNetIdVornic::Create(TEXT("ghost")));
	EXPECT_EQ(Joined, 3);
}

TEST_F(PartyManagerTest, APartyInvitationBecomesAReadNotificationAndAJoinBoxNamingItsHost)
{
	UVornicNotificationManager* Notifications = World->GetGameInstance()->GetNotificationManager();
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	const TSharedRef<const FUniqueNetId> Me = FUniqueNetIdVornic::Create(TEXT("me"));
	const int32 Boxes = UI->NumMessageBoxes();
	const int32 Listed = Notifications->Notifications.Num();
	TSharedRef<FOnlinePartyVornic> Lobby = MakeLobby(TEXT("lob-9"), TEXT("host-9"));
	// The last argument is the invitation's own id. It becomes the notification's guid, while the
	// lobby's id becomes its reference, which a later join needs.
	const FOnlinePartyJoinInfoVornic Info(MakeShared<const FOnlinePartyIdVornic>(TEXT("lob-9")), FOnlinePartyTypeId(), TEXT("note-1"));

	// The host is not a member yet: nothing.
	Parties->OnPartyInviteReceivedExDelegates.Broadcast(*Me, Info);
	EXPECT_EQ(UI->NumMessageBoxes(), Boxes);
	EXPECT_EQ(Notifications->Notifications.Num(), Listed);

	Lobby->GetOrCreateMember(FUniqueNetIdVornic::Create(TEXT("HOST-9")))->Attributes.Add(TEXT("name"), TEXT("Ann"));
	Parties->OnPartyInviteReceivedExDelegates.Broadcast(*Me, Info);
	ASSERT_EQ(Notifications->Notifications.Num(), Listed + 1);
	// The new notification is placed at the front of the list, so it is at index 0 whatever was
	// listed before.
	const TSharedPtr<FNotificationItem> Item = Notifications->Notifications[0];
	EXPECT_EQ(Item->sender_name, TEXT("Ann"));
	EXPECT_EQ(Item->notification_guid, TEXT("note-1"));
	EXPECT_EQ(Item->ref_notification_id, TEXT("lob-9"));
	EXPECT_TRUE(Item->is_read);
	EXPECT_EQ(Item->Kind, ENotificationKind::Invitation);
	ASSERT_TRUE(Manager->InviteMessageId.IsSet());
	EXPECT_EQ(UI->NumMessageBoxes(), Boxes + 1);
	Notifications->Notifications.Reset();
}

TEST_F(PartyManagerTest, ACreatedSessionMovesThePlayerAsListenHostOrToTheDedicatedServersAddress)
{
	UVornicSessionManager* Sessions = World->GetGameInstance()->GetSubsystem<UVornicSessionManager>();
	ASSERT_NE(Sessions, nullptr);
	UWorld* Game = World->GetGameInstance()->GetWorld();
	// A party session that is not dedicated: the host listens on the scene level.
	Sessions->Party.LastSettings = MakeShared<FOnlineSessionSettings>();
	Sessions->OnCreatePartySessionCompleted(NAME_PartySession, true);
	EXPECT_EQ(Game->NextURL, TEXT("BasicLevel?Listen"));
	// A listening host moves by the world's NextURL. A player sent to a dedicated server moves by
	// the travel in the world context, so each check below looks at one and expects the other
	// empty.
	Game->NextURL.Empty();
	Sessions->OnCreatePartySessionCompleted(NAME_PartySession, false);
	Sessions->Party.LastSettings->bIsDedicated = true;
	Sessions->OnCreatePartySessionCompleted(NAME_PartySession, true);
	EXPECT_TRUE(Game->NextURL.IsEmpty()) << "a failed or dedicated party session moves nobody";

	// A dedicated game session: the player travels to the session's address, and so does a join
	// whatever its result.
	Game->SpawnActor<APlayerController>();
	// A travel to a server needs a local player controller, and the portal world has none of its
	// own.
	FOnlineSessionSettings Settings;
	Settings.NumPublicConnections = 4;
	ASSERT_TRUE(Subsystem->GetSessionInterface()->CreateSession(0, NAME_GameSession, Settings));
	FString Address;
	// The address exists only once the online services have created the session. It is read from
	// there, so the test holds whatever address the machine gives.
	ASSERT_TRUE(PumpServices([&] { return Subsystem->GetSessionInterface()->GetResolvedConnectString(NAME_GameSession, Address, NAME_GamePort); }));
	Sessions->Game.LastSettings = MakeShared<FOnlineSessionSettings>(Settings);
	Sessions->Game.LastSettings->bIsDedicated = true;
	SetPendingTravel(FString());
	Sessions->OnCreateGameSessionCompleted(NAME_GameSession, true);
	EXPECT_EQ(PendingTravel(), Address);
	EXPECT_TRUE(Game->NextURL.IsEmpty());
	SetPendingTravel(FString());
	Sessions->OnJoinGameSessionCompleted(NAME_GameSession, EOnJoinSessionCompleteResult::UnknownError);
	EXPECT_EQ(PendingTravel(), Address);
	// Not dedicated: the host listens instead.
	Sessions->Game.LastSettings->bIsDedicated = false;
	Sessions->OnCreateGameSessionCompleted(NAME_GameSession, true);
	EXPECT_EQ(Game->NextURL, TEXT("BasicLevel?Listen"));
	Game->NextURL.Empty();
}

TEST_F(PartyManagerTest, AMemberFollowsTheHostsSessionLanguageWhileTheHostKeepsItsOwn)
{
	UVavuveRoVedeSubsystem* Speech = World->GetGameInstance()->GetSpeechSubsystem();
	ASSERT_NE(Speech, nullptr);
	const FString Folder = FPaths::Combine(UVavuveRoVedeSubsystem::GetDefaultModelsDirectory(), TEXT("xx-PARTY"));
	// A folder under the tag's name is what makes a speech model count as present. The tag is made
	// up, so it does not meet a real model, and the folder is deleted at the end.
	ASSERT_TRUE(IFileManager::Get().MakeDirectory(*Folder, true));
	TSharedPtr<FJsonObject> Message = MakeShared<FJsonObject>();
	Message->SetStringField(TEXT("language_tag"), TEXT("xx-PARTY"));
	FVornicXMPPSender Host;
	Host.UserId = TEXT("host");
	FSTULocale Current;

	// The host chose it and ignores its own message.
	EnterLobby(TEXT("lob-1"), TEXT("me"));
	Host.UserId = TEXT("me");
	Manager->OnPartyGameVoiceLanguage(Message, Host);
	// True also when no locale is set at all; the only thing ruled out is that the host's own
	// message switched it.
	EXPECT_FALSE(Speech->GetCurrentLocale(Current) && Current.Locale == FName(TEXT("xx-PARTY")));

	// A member whose model is on the device switches at once.
	EnterLobby(TEXT("lob-1"), TEXT("host"));
	Host.UserId = TEXT("host");
	Manager->OnPartyGameVoiceLanguage(Message, Host);
	ASSERT_TRUE(Speech->GetCurrentLocale(Current));
	EXPECT_EQ(Current.Locale, FName(TEXT("xx-PARTY")));
	IFileManager::Get().DeleteDirectory(*Folder, false, true);
}

TEST_F(PartyManagerTest, ATravelHoldsTheQueueUntilTheNextLevelHasLoadedEvenWithNobodyToTravel)
{
	UWorld* Game = World->GetGameInstance()->GetWorld();
	// The test depends on there being no player. With one, the task would ask for a real travel.
	ASSERT_EQ(Game->GetFirstPlayerController(), nullptr);
	bool bAfter = false;
	SetPendingTravel(FString());
	World->GetQueue()->QueueAsyncTask(new FVornicClientTravelTask(Game, TEXT("10.0.0.1:7777?Color=red")));
	World->GetQueue()->AddGenericToInQueue([&bAfter] { bAfter = true; });
	PumpServices([] { return false; }, 0.2);
	// The task has to be waiting by now, since the notice of a loaded level is sent just once
	// below and would be missed by a task that starts later.
	EXPECT_FALSE(bAfter) << "no level has loaded";
	EXPECT_TRUE(PendingTravel().IsEmpty()) << "no player, no travel";
	// Any loaded level ends the wait, even when no travel was asked for. The task holds back the
	// entries behind it until then, so they run in the new level and not in the one being left.
	FCoreUObjectDelegates::PostLoadMapWithWorld.Broadcast(Game);
	EXPECT_TRUE(PumpServices([&] { return bAfter; }));
}
