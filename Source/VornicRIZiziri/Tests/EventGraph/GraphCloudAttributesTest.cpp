// Cloud attributes against the web service's stand-in: which identifiers a run asks with (content
// item, users), the value or flag it continues with, failures without a request, and writes that
// only the room's host (or a solo viewer) sends.
#include "GraphTestWorld.h"

#include "Characters/VornicPlayerState.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/EventsVariable.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicPartyManager.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"

#include <algorithm>
#include <optional>

using namespace VornicGraphTests;

namespace
{
	// Drives one get node and one set node of the event graph against a local web service and
	// checks both the requests sent and the values the runs go on with. Each test builds this
	// fixture, adjusts players, package or room, then calls Run, which triggers the shared start
	// event and waits for both nodes. Connected ports carry the event's values, so one trigger
	// gives both nodes the same users, scope and name. Requests are read back from the service,
	// outcomes from the recorded run contexts. The service address is a process-wide environment
	// variable, set in the constructor and overwritten in the destructor.
	struct FCloud
	{
		// Web is declared before Graph, so the service exists before the world is built and before
		// its origin is read below. The default is a standalone world; a test that needs a
		// server's view passes that net mode.
		explicit FCloud(ENetMode NetMode = NM_Standalone) : Graph(VornicPlayTests::WithNetMode(NetMode))
		{
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Web.Origin().c_str()));
			Graph.World.GetGameInstance()->GetContentManager()->RunningPackageGUID = TEXT("pkg-1");
			// Without a local controller this is skipped, and the test has to bring its own
			// players. With one, 5 is the number that shows up as user_id=5 in the requests.
			if (AVornicPlayerState* State = Graph.World.LocalController ? Graph.World.LocalController->GetPlayerState<AVornicPlayerState>() : nullptr)
			{
				State->PublicID = 5;
			}
			// These become event outputs 1 to 4: users, content flag, attribute name, value.
			// Output 0 is the execution.
			const TArray<EType> Values{EType::eUserReference, EType::eBoolean, EType::eString, EType::eString};
			Start = Graph.Event(Values);
			TArray<FIn> Inputs{{EType::eExecution}, {EType::eUserReference}, {EType::eBoolean}, {EType::eString}};
			Get = Graph.Node<UVornicDynamicResponseGetCloudAttribute>(EDynamicNodeKind::Response, Inputs, {{EType::eExecution}, {EType::eString}});
			Inputs.Add({EType::eString});
			Set = Graph.Node<UVornicDynamicResponseSetCloudAttribute>(EDynamicNodeKind::Response, Inputs, {{EType::eExecution}, {EType::eBoolean}});
			for (UVornicDynamicNode* Node : {static_cast<UVornicDynamicNode*>(Get), static_cast<UVornicDynamicNode*>(Set)})
			{
				// Input N is fed by event output N. The get node has four inputs and takes outputs
				// 0 to 3; the set node's fifth input also takes output 4, the value to write. A
				// port inserted in the middle of one list would shift everything after it.
				for (int32 Index = 0; Index < Node->InputPorts.Num(); ++Index)
				{
					Graph.Connect(Start, Index, Node, Index);
				}
			}
			// The connections must be in place before the graph is set up; the recorders then
			// listen to output 0 of both finished nodes.
			Graph.SetUp();
			GetFirings.emplace(Get, 0);
			SetFirings.emplace(Set, 0);
		}
		// The variable belongs to the process, so without this a later test would inherit the
		// address of a service that ended with this fixture.
		~FCloud() { FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT("")); }

		// Runs one trigger and waits for the expected number of outcomes of each node; returns the
		// requests the web service saw.
		std::vector<VornicTest::FWebServiceRequest> Run(TArray<FVornicDynamicDataPtr> Values, int32 GetOutcomes, int32 SetOutcomes)
		{
			// Clearing the requests and counting from the present totals lets one test call this
			// repeatedly. The contexts of earlier runs stay in the recorders.
			Web.ClearRequests();
			const int32 GetBefore = GetRuns.Num();
			const int32 SetBefore = SetRuns.Num();
			Start->TriggerWithValues(Values);
			// Outcomes may arrive only while the game thread is pumped, after the trigger has
			// returned. With 0 expected outcomes the condition holds at once, and the short wait
			// below is the whole time in which an unwanted one can appear. A timeout is reported,
			// but the requests are still returned.
			EXPECT_TRUE(VornicTests::PumpUntil([&] { return GetRuns.Num() >= GetBefore + GetOutcomes && SetRuns.Num() >= SetBefore + SetOutcomes; }, 20.0));
			// Late extra outcomes would show here.
			VornicTests::PumpUntil([] { return false; }, 0.1);
			// The wait accepted "at least"; the exact count here is what catches a doubled
			// outcome.
			EXPECT_EQ(GetRuns.Num() - GetBefore, GetOutcomes);
			EXPECT_EQ(SetRuns.Num() - SetBefore, SetOutcomes);
			return Web.Requests();
		}

		// Shows what the node recorded in its newest run. After a call that expected no outcomes
		// this is still the run before it.
		std::string LastGet() const { return GetRuns.Contexts.IsEmpty() ? "" : Describe(GetRuns.Contexts.Last()->NodeData.FindRef(Get->NodeGUID)); }
		std::string LastSet() const { return SetRuns.Contexts.IsEmpty() ? "" : Describe(SetRuns.Contexts.Last()->NodeData.FindRef(Set->NodeGUID)); }

		VornicTest::FWebServiceStandIn Web;
		FGraphWorld Graph;
		UVornicDynamicEvent* Start = nullptr;
		UVornicDynamicResponseGetCloudAttribute* Get = nullptr;
		UVornicDynamicResponseSetCloudAttribute* Set = nullptr;
		std::optional<FFirings> GetFirings;
		std::optional<FFirings> SetFirings;
		FFirings& GetRuns = *GetFirings;
		FFirings& SetRuns = *SetFirings;
	};

	FVornicDynamicDataPtr Users(const TCHAR* Text) { return MakeDynamicData<FUserReferenceData>(FString(Text)); }

	// Reduces each request to method and path, so "GET
	// /content/attributes/display?content_guid=pkg-1" becomes "GET /content/attributes/display". A
	// target without a query is kept whole, because substr accepts npos as a length.
	std::vector<std::string> Targets(const std::vector<VornicTest::FWebServiceRequest>& Requests)
	{
		std::vector<std::string> Out;
		for (const VornicTest::FWebServiceRequest& Each : Requests)
		{
			Out.push_back(Each.Method + " " + Each.Target.substr(0, Each.Target.find('?')));
		}
		return Out;
	}
}

TEST(EventGraphCloud, RunsAskWithTheContentItemOrTheirUsers)
{
	FCloud Cloud;
	// No users, content scope: the content item's attribute.
	const auto Content = Cloud.Run({Users(TEXT("None")), Bool(true), Text(TEXT("display")), Text(TEXT("v"))}, 1, 1);
	ASSERT_EQ(Content.size(), 2u);
	// Both nodes start from the same trigger, so the test does not rely on which request comes
	// first.
	const VornicTest::FWebServiceRequest& ContentRead = Content[0].Method == "GET" ? Content[0] : Content[1];
	EXPECT_NE(ContentRead.Target.find("/content/attributes/display?content_guid=pkg-1"), std::string::npos) << ContentRead.Target;
	// The service answers 'v-c' here while the set node writes 'v', so the value read cannot be
	// mistaken for the one written. The per-user answer below is 'v-u', which tells the two scopes
	// apart.
	EXPECT_EQ(Cloud.LastGet(), "[exec, 'v-c']");
	EXPECT_EQ(Cloud.LastSet(), "[exec, true]");

	// Every user, no content: the user's attribute with its public ID.
	const auto PerUser = Cloud.Run({Users(TEXT("All")), Bool(false), Text(TEXT("display")), Text(TEXT("v"))}, 1, 1);
	ASSERT_EQ(PerUser.size(), 2u);
	const auto Read = std::find_if(PerUser.begin(), PerUser.end(), [](const VornicTest::FWebServiceRequest& Each) { return Each.Method == "GET"; });
	ASSERT_NE(Read, PerUser.end());
	EXPECT_NE(Read->Target.find("/user/attributes/display?user_id=5"), std::string::npos) << Read->Target;
	EXPECT_EQ(Cloud.LastGet(), "[exec, 'v-u']");

	// Nobody and no content item, a name variable that is not STRING, and a Boolean value: one
	// failure each and no request.
	UEventsVariable* Integer = NewObject<UEventsVariable>(Cloud.Graph.Events);
	Integer->VariableType = EVariableType::INTEGER;
	Integer->VariableGUID = FVornicGUID(0, FGuid(0xD0, 0, 0, 1));
	Cloud.Graph.Events->AddVariable(Integer);
	// The third and fifth cases ask for the content scope, which alone was enough with "None"
	// above. They show that a user input of the wrong kind, or a query that is not registered,
	// fails the run instead of counting as nobody.
	struct FCase
	{
		TArray<FVornicDynamicDataPtr> Values;
	} Failures[] = {
		{{Users(TEXT("None")), Bool(false), Text(TEXT("display")), Text(TEXT("v"))}},
		{{Users(TEXT("Host")), Bool(false), MakeDynamicData<FVariableData>(Integer->VariableGUID), Text(TEXT("v"))}},
		{{Int(3), Bool(true), Text(TEXT("display")), Text(TEXT("v"))}},
		{{Users(TEXT("Host")), Bool(false), Text(TEXT("")), Text(TEXT("v"))}},
		{{MakeDynamicData<FUserQueryData>(FVornicGUID(0, FGuid(0xD0, 0, 0, 9))), Bool(true), Text(TEXT("display")), Text(TEXT("v"))}},
	};
	for (const FCase& Case : Failures)
	{
		// A failure still continues the graph: one outcome per node, with empty text from the get
		// and false from the set.
		EXPECT_TRUE(Cloud.Run(Case.Values, 1, 1).empty());
		EXPECT_EQ(Cloud.LastGet(), "[exec, '']");
		EXPECT_EQ(Cloud.LastSet(), "[exec, false]");
	}
	// The get node has no value input, so the Boolean in output 4 concerns the set node alone and
	// one request remains.
	EXPECT_TRUE(Cloud.Run({Users(TEXT("Host")), Bool(false), Text(TEXT("display")), Bool(true)}, 1, 1).size() == 1u) << "the get asks, the set refuses";
	EXPECT_EQ(Cloud.LastSet(), "[exec, false]");
	// A name input without a value ends both runs without an outcome.
	EXPECT_TRUE(Cloud.Run({Users(TEXT("Host")), Bool(false), nullptr, Text(TEXT("v"))}, 0, 0).empty());
}

TEST(EventGraphCloud, EveryUserHasItsOwnRequestAndOutcomeAndAUserInTheContentAsksForBoth)
{
	FCloud Cloud;
	for (const int32 Id : {6, 7})
	{
		AVornicController* Guest = Cloud.Graph.World.AddRemotePlayer(TEXT(""), FString::Printf(TEXT("guest-%d"), Id));
		ASSERT_NE(Guest, nullptr);
		AVornicPlayerState* State = Guest->GetPlayerState<AVornicPlayerState>();
		ASSERT_NE(State, nullptr);
		// Together with the local player's 5 this gives three users with distinct numbers, so each
		// expected target belongs to exactly one of them.
		State->PublicID = Id;
	}
	// Keeps the full targets of the reads and sorts them, which makes the comparison independent
	// of the order of arrival.
	auto Reads = [](const std::vector<VornicTest::FWebServiceRequest>& Requests) {
		std::vector<std::string> Out;
		for (const VornicTest::FWebServiceRequest& Each : Requests)
		{
			if (Each.Method == "GET")
			{
				Out.push_back(Each.Target);
			}
		}
		std::sort(Out.begin(), Out.end());
		return Out;
	};
	// Three users make three outcomes per node, and three reads plus three writes give the six
	// requests.
	const auto Everyone = Cloud.Run({Users(TEXT("All")), Bool(false), Text(TEXT("display")), Text(TEXT("v"))}, 3, 3);
	EXPECT_EQ(Everyone.size(), 6u);
	EXPECT_EQ(Reads(Everyone), (std::vector<std::string>{"/user/attributes/display?user_id=5&key=display", "/user/attributes/display?user_id=6&key=display",
								  "/user/attributes/display?user_id=7&key=display"}));
	// The lower-case "host" selects one user just as "Host" does elsewhere. With the content flag
	// set as well, the path changes and the query carries both identifiers.
	EXPECT_EQ(Reads(Cloud.Run({Users(TEXT("host")), Bool(true), Text(TEXT("display")), Text(TEXT("v"))}, 1, 1)),
		(std::vector<std::string>{"/user/content/attributes/display?content_guid=pkg-1&user_id=5&key=display"}));
	EXPECT_EQ(Cloud.LastGet(), "[exec, 'v-uc']");
}

// On a server a request names a remote player by the account the web service confirmed for it as
// it joined, never by the id its login options claim: a guest claiming another user's id reads and
// writes nothing of that user's (its runs fail as those of a user without an id do), and a
// confirmed player is asked for under its account's id whatever it claims.
TEST(EventGraphCloud, OnAServerARemotePlayerIsAskedForUnderItsConfirmedAccountNeverUnderTheIdItClaims)
{
	FCloud Cloud(NM_DedicatedServer);
	Cloud.Web.AddAccount("tok-bob", "u-2", "Bob", "bob@example.com", 8);
	TOptional<FString> Confirmed;
	// The answer comes later through the callback, so the test pumps until it is there. Only then
	// may a player join under "u-2" and count as confirmed.
	Cloud.Graph.World.GameMode->CheckJoiningAccount(TEXT("u-2"), TEXT("tok-bob"), 0.0, [&](const FUniqueNetIdRepl& Id) { Confirmed = Id.ToString(); });
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Confirmed.IsSet(); }, 20.0));
	ASSERT_EQ(Confirmed.GetValue(), TEXT("u-2"));
	// Bob, confirmed, and a guest both claim Ann's id.
	ASSERT_NE(Cloud.Graph.World.AddRemotePlayer(TEXT("?PublicId=41"), TEXT("u-2")), nullptr);
	ASSERT_NE(Cloud.Graph.World.AddRemotePlayer(TEXT("?PublicId=41")), nullptr);
	// Two outcomes per node but only two requests in total: Bob's read and write. The guest's two
	// runs end as failures without asking the service.
	const auto Requests = Cloud.Run({Users(TEXT("All")), Bool(false), Text(TEXT("display")), Text(TEXT("v"))}, 2, 2);
	ASSERT_EQ(Requests.size(), 2u);
	for (const VornicTest::FWebServiceRequest& Each : Requests)
	{
		EXPECT_EQ(Each.Target.find("41"), std::string::npos) << Each.Target;
		EXPECT_EQ(Each.Body.find("41"), std::string::npos) << Each.Body;
	}
	const auto Read = std::find_if(Requests.begin(), Requests.end(), [](const VornicTest::FWebServiceRequest& Each) { return Each.Method == "GET"; });
	ASSERT_NE(Read, Requests.end());
	EXPECT_NE(Read->Target.find("/user/attributes/display?user_id=8"), std::string::npos) << Read->Target;
	// Gathers the outcomes of all recorded runs, which is exact here because the test calls Run
	// once. They are sorted since the guest's and Bob's runs may finish in either order.
	const auto Outcomes = [](const FFirings& Runs, UVornicDynamicNode* Node) {
		std::vector<std::string> Out;
		for (const FVornicExecutionContextPtr& Context : Runs.Contexts)
		{
			Out.push_back(Describe(Context->NodeData.FindRef(Node->NodeGUID)));
		}
		std::sort(Out.begin(), Out.end());
		return Out;
	};
	EXPECT_EQ(Outcomes(Cloud.GetRuns, Cloud.Get), (std::vector<std::string>{"[exec, '']", "[exec, 'v-u']"}));
	EXPECT_EQ(Outcomes(Cloud.SetRuns, Cloud.Set), (std::vector<std::string>{"[exec, false]", "[exec, true]"}));
}

TEST(EventGraphCloud, VariablesGiveTheNameAndValueAndThePartysPackageStandsInForTheRunningOne)
{
	FCloud Cloud;
	UVornicPartyManager* Party = Cloud.Graph.World.GetGameInstance()->GetPartyManager();
	ASSERT_NE(Party, nullptr);
	// The constructor set pkg-1; the party's package is used only once the running one is empty.
	Cloud.Graph.World.GetGameInstance()->GetContentManager()->RunningPackageGUID.Empty();
	Party->CurrentVRPackageGUID = TEXT("pkg-2");
	// Returns a reference to the variable, not its value, so the node has to look it up by key.
	// Each call needs its own Id, or two variables would share a key.
	auto Variable = [&](EVariableType Type, const TCHAR* Value, uint32 Id) {
		UEventsVariable* Made = NewObject<UEventsVariable>(Cloud.Graph.Events);
		Made->VariableType = Type;
		Made->VariableGUID = FVornicGUID(0, FGuid(0xD1, 0, 0, Id));
		Made->ParseFromString(Value);
		Cloud.Graph.Events->AddVariable(Made);
		return MakeDynamicData<FVariableData>(Made->VariableGUID);
	};
	const auto Requests = Cloud.Run({Users(TEXT("None")), Bool(true), Variable(EVariableType::STRING, TEXT("display"), 1), Variable(EVariableType::NUMBER, TEXT("3"), 2)}, 1, 1);
	ASSERT_EQ(Requests.size(), 2u);
	const auto Read = std::find_if(Requests.begin(), Requests.end(), [](const VornicTest::FWebServiceRequest& Each) { return Each.Method == "GET"; });
	const auto Write = std::find_if(Requests.begin(), Requests.end(), [](const VornicTest::FWebServiceRequest& Each) { return Each.Method == "POST"; });
	ASSERT_TRUE(Read != Requests.end() && Write != Requests.end());
	EXPECT_NE(Read->Target.find("/content/attributes/display?content_guid=pkg-2&key=display"), std::string::npos) << Read->Target;
	// The number 3 travels as the text "3", and the whole body is compared, so an extra or
	// reordered field would fail.
	EXPECT_EQ(Write->Body, R"({"content_guid":"pkg-2","key":"display","value":"3"})");
	// An empty value text is written as it is.
	const auto Empty = Cloud.Run({Users(TEXT("None")), Bool(true), Text(TEXT("display")), Text(TEXT(""))}, 1, 1);
	const auto EmptyWrite = std::find_if(Empty.begin(), Empty.end(), [](const VornicTest::FWebServiceRequest& Each) { return Each.Method == "POST"; });
	ASSERT_NE(EmptyWrite, Empty.end());
	// An empty value is valid, unlike an empty name, which fails without a request.
	EXPECT_EQ(EmptyWrite->Body, R"({"content_guid":"pkg-2","key":"display","value":""})");
}

TEST(EventGraphCloud, AGuestOfARoomWritesNothingAndGoesOnAsDone)
{
	FCloud Cloud;
	UVornicCollabSceneSession* Session = NewObject<UVornicCollabSceneSession>(Cloud.Graph.World.GameState);
	Session->bActive = true;
	// Pins the precondition: an active session with nothing else set already makes this user a
	// guest. Otherwise the missing write below would prove nothing.
	ASSERT_FALSE(UVornicCollabSceneSession::IsRoomHostOrSolo(Cloud.Set));
	const auto Requests = Cloud.Run({Users(TEXT("None")), Bool(true), Text(TEXT("display")), Text(TEXT("v"))}, 1, 1);
	EXPECT_EQ(Targets(Requests), std::vector<std::string>{"GET /content/attributes/display"});
	// The set answers true although nothing was sent, so a guest's graph follows the same path as
	// the host's. A real failure would give false.
	EXPECT_EQ(Cloud.LastSet(), "[exec, true]");
	Session->bActive = false;
}
