// User queries: the clause language over a user's name and attributes, and the set of matching users
// that follows attribute changes.
#include "EventNodesWorld.h"

#include "Characters/VornicPlayerState.h"

#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/Dynamic/VornicUserQuery.h"
#include "GameFramework/PlayerState.h"
#include "Managers/VornicUserQueryManager.h"

#include <string>

using namespace VornicEventNodeTests;

namespace
{
	// Declared ahead because TeachersQuery uses it before its definition. The default for Name
	// belongs here alone, since C++ does not allow the definition to repeat it.
	TSharedPtr<FUserQueryClause> UserLeaf(int32 QueryType, const TCHAR* Verb, const FVariant& Value, const TCHAR* Name = nullptr);

	// Users whose "Role" is "teacher".
	TSharedRef<FVornicUserQuery> TeachersQuery()
	{
		auto Teachers = MakeShared<FVornicUserQuery>();
		// Each call generates a new id, so queries built here never share a key even though their
		// clauses are identical.
		Teachers->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		// The value is lower case while the tests set "Teacher": the match relies on the "is" verb
		// ignoring case.
		Teachers->RootClause = UserLeaf(EQueryClauseQueryType::AttributeValue, TEXT("is"), Str(TEXT("teacher")), TEXT("Role"));
		return Teachers;
	}

	TSharedPtr<FUserQueryClause> UserLeaf(int32 QueryType, const TCHAR* Verb, const FVariant& Value, const TCHAR* Name)
	{
		auto Clause = MakeShared<FUserQueryClause>();
		Clause->QueryType = QueryType;
		// The clause stores the verb as its enum value, not as the text passed in.
		Clause->ClauseData.Add(TEXT("Verb"), FVariant(FUserQueryClause::VerbToEnum(Verb)));
		Clause->ClauseData.Add(TEXT("Value"), Value);
		// Only attribute value leaves pass a name. For the others the key stays out of the clause
		// data altogether instead of being stored empty.
		if (Name)
		{
			Clause->ClauseData.Add(TEXT("Name"), FVariant(FString(Name)));
		}
		return Clause;
	}
}

TEST_F(FEventNodesTest, UserLeavesReadTheValueInTheirVerbsType)
{
	AVornicController* User = Graph->World.LocalController;
	ASSERT_NE(User, nullptr);
	ASSERT_NE(User->PlayerState, nullptr);
	User->PlayerState->SetPlayerName(TEXT("Ada Lovelace"));
	// The same attribute name is held in two categories with values on either side of the tested
	// limits: 12 satisfies "> 9" and 3 satisfies "< 5". Whichever category is read first, one of
	// those cases passes only if the search goes on after a failed value.
	User->SetUserAttributeInCategory(TEXT("Level"), TEXT("12"), TEXT("Game"));
	User->SetUserAttributeInCategory(TEXT("Level"), TEXT("3"), TEXT("School"));
	User->SetUserAttribute(TEXT("Role"), TEXT("Teacher"));
	struct FCase
	{
		const char* What;
		TSharedPtr<FUserQueryClause> Clause;
		bool bMatches;
	};
	// The first case separates number from text comparison: as text, neither "12" nor "3" sorts
	// after "9", so it can match only when both sides are read as numbers.
	const FCase Cases[] = {
		{"a numeric verb reads a text value as a number", UserLeaf(EQueryClauseQueryType::AttributeValue, TEXT(">"), Str(TEXT("9")), TEXT("Level")), true},
		{"a text verb", UserLeaf(EQueryClauseQueryType::AttributeValue, TEXT("is"), Str(TEXT("teacher")), TEXT("Role")), true},
		{"a category whose value fails the verb moves on to the next (12)", UserLeaf(EQueryClauseQueryType::AttributeValue, TEXT(">"), FVariant(9.0f), TEXT("Level")), true},
		{"... either way round (3)", UserLeaf(EQueryClauseQueryType::AttributeValue, TEXT("<"), FVariant(5.0f), TEXT("Level")), true},
		{"the user's name", UserLeaf(EQueryClauseQueryType::Name, TEXT("begins with"), Str(TEXT("ada "))), true},
		{"attribute names in any category", UserLeaf(EQueryClauseQueryType::AttributeName, TEXT("begins with"), Str(TEXT("lev"))), true},
		{"an attribute the user lacks", UserLeaf(EQueryClauseQueryType::AttributeValue, TEXT("is"), Str(TEXT("x")), TEXT("Team")), false},
		{"a leaf without a query type", UserLeaf(EQueryClauseQueryType::None, TEXT("is"), Str(TEXT("x"))), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Clause->EvaluateStatment(User), Case.bMatches) << Case.What;
	}
	// A null user matches nothing, and evaluating one must not crash.
	EXPECT_FALSE(UserLeaf(EQueryClauseQueryType::Name, TEXT("is"), Str(TEXT("x")))->EvaluateStatment(nullptr));
}

TEST_F(FEventNodesTest, UserQueriesTellUsersJoiningAndLeavingTheirSet)
{
	AVornicController* User = Graph->World.LocalController;
	ASSERT_NE(User, nullptr);
	UVornicUserQueryManager* Users = Graph->World.GameState->VornicUserQueryManagerInstance;
	const TSharedRef<FVornicUserQuery> Teachers = TeachersQuery();
	// This query has no root clause and must match no one. It writes to the same log as Teachers,
	// so a user wrongly added to it would show as an extra "+".
	auto Empty = MakeShared<FVornicUserQuery>();
	Empty->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Users->AddQuery(Teachers);
	Users->AddQuery(Empty);
	EXPECT_EQ(Users->GetQuery(Teachers->GetEntityGuid()).Get(), &Teachers.Get());
	std::string Log;
	for (FVornicUserQuery* Each : {&Teachers.Get(), &Empty.Get()})
	{
		Each->UserAdded.AddLambda([&](AVornicController*) { Log += "+"; });
		Each->UserRemoved.AddLambda([&](AVornicController*) { Log += "-"; });
	}
	User->SetUserAttribute(TEXT("Role"), TEXT("Teacher"));
	EXPECT_EQ(Log, "+");
	// Going through unchanged users again must not announce them again: notices follow changes of
	// membership, not evaluations.
	Users->TraverseAllUsers();
	Users->TraverseAllUsers();
	EXPECT_EQ(Log, "+");
	// Each attribute change is evaluated at once, without a traversal: leaving adds "-" and coming
	// back adds "+", which makes "+-+" with the first join.
	User->SetUserAttribute(TEXT("Role"), TEXT("Pupil"));
	User->SetUserAttribute(TEXT("Role"), TEXT("Teacher"));
	EXPECT_EQ(Log, "+-+");
	EXPECT_EQ(Teachers->GetMembers(), TArray<AVornicController*>({User}));

	// A member whose controller goes is dropped from the set when the users are next gone through.
	AVornicController* Visitor = Graph->World.GetWorld()->SpawnActor<AVornicController>();
	ASSERT_NE(Visitor, nullptr);
	Visitor->SetUserAttribute(TEXT("Role"), TEXT("Teacher"));
	// The set's own size is checked besides GetMembers, so an entry left behind for the destroyed
	// visitor would show even if the member list passed it over.
	ASSERT_EQ(Teachers->MatchSet.Num(), 2);
	Visitor->Destroy();
	Users->TraverseAllUsers();
	EXPECT_EQ(Teachers->MatchSet.Num(), 1);
	EXPECT_EQ(Teachers->GetMembers(), TArray<AVornicController*>({User}));

	// A manager that goes takes its queries off the notice: one that outlives it follows no user.
	UVornicUserQueryManager* Brief = NewObject<UVornicUserQueryManager>(Graph->World.GameState);
	const TSharedRef<FVornicUserQuery> Kept = TeachersQuery();
	Brief->AddQuery(Kept);
	Brief->ConditionalBeginDestroy();
	// The role goes away and comes back so that there is a real change to a match. A query still
	// being notified would gain User here.
	User->SetUserAttribute(TEXT("Role"), TEXT("Pupil"));
	User->SetUserAttribute(TEXT("Role"), TEXT("Teacher"));
	EXPECT_TRUE(Kept->GetMembers().IsEmpty());
}

TEST_F(FEventNodesTest, TheManagerKeepsTheUsersTheirHostAndTheirPeerOrder)
{
	AVornicController* Local = Graph->World.LocalController;
	ASSERT_NE(Local, nullptr);
	UWorld* World = Graph->World.GetWorld();
	// Builds a remote user: a controller marked as a collaboration proxy, with a player state of
	// its own to carry the id that the ordering reads.
	const auto Peer = [World](int32 PlayerId) {
		AVornicController* User = World->SpawnActor<AVornicController>();
		User->SetIsCollabProxy(true);
		User->PlayerState = World->SpawnActor<APlayerState>();
		User->PlayerState->SetPlayerId(PlayerId);
		return User;
	};
	// The ids are created as 7, 2, 1 and the local user gets 4, so neither spawn order nor putting
	// the local user first would give the expected order.
	AVornicController* Seven = Peer(7);
	AVornicController* Two = Peer(2);
	AVornicController* Gone = Peer(1);
	ASSERT_NE(Local->PlayerState, nullptr);
	Local->PlayerState->SetPlayerId(4);
	UVornicUserQueryManager* Users = Graph->World.GameState->VornicUserQueryManagerInstance;
	Users->TraverseAllUsers();

	// A standalone scene: the local user is the host, a peer's proxy never by being there.
	EXPECT_EQ(Users->GetHostUser().Get(), Local);
	const TSet<TWeakObjectPtr<AVornicController>> All = Users->GetAllUsers();
	EXPECT_EQ(All.Num(), 4);
	// Destroyed after All was copied, so the set still holds a weak pointer to it. With id 1 it
	// would come first, but Ordered has to skip it and give 2, 4, 7.
	Gone->Destroy();
	// Outside a room the player ids order the users; a user that is gone is left out.
	EXPECT_EQ(UVornicUserQueryManager::Ordered(All), TArray<AVornicController*>({Two, Local, Seven}));
	EXPECT_TRUE(UVornicUserQueryManager::LocalUserIn(All));
	EXPECT_FALSE(UVornicUserQueryManager::LocalUserIn({Seven, Two}));
	EXPECT_FALSE(UVornicUserQueryManager::LocalUserIn({}));
}

TEST_F(FEventNodesTest, TheUsersAreKnownBeforeAnythingTheSceneStartSetsOffRuns)
{
	AVornicViewerGameState* State = Graph->World.GameState;
	// The test world starts its scene when play begins; this scene starts again.
	State->bIsSceneStarted = false;
	// A manager set up after a scene-start handler was bound: that handler still finds the users.
	UVornicUserQueryManager* Users = NewObject<UVornicUserQueryManager>(State);
	// Starts at -1 so that a handler that never ran can be told from one that ran and found no
	// users.
	int32 Known = -1;
	State->SceneStartDelegate.AddLambda([&] { Known = Users->GetAllUsers().Num(); });
	// The handler above was bound first, so the manager cannot count on its own binding running
	// earlier. The second Init checks that repeating it adds no further traversal: one scene start
	// must give exactly one.
	Users->Init(State);
	Users->Init(State);
	State->StartScene();
	EXPECT_EQ(Known, 1);
	EXPECT_EQ(Users->GetNumTraversals(), 1);
}

TEST_F(FEventNodesTest, OnServersAndClientsTheUserWhoseStateCarriesTheHostFlagIsTheHost)
{
	AVornicController* Local = Graph->World.LocalController;
	ASSERT_NE(Local, nullptr);
	UWorld* World = Graph->World.GetWorld();
	AVornicController* Remote = World->SpawnActor<AVornicController>();
	AVornicPlayerState* RemoteState = World->SpawnActor<AVornicPlayerState>();
	// The host flag is read from AVornicPlayerState, so the remote controller needs a state of
	// that class for its flag to count.
	Remote->PlayerState = RemoteState;
	AVornicPlayerState* LocalState = Cast<AVornicPlayerState>(Local->PlayerState);
	ASSERT_NE(LocalState, nullptr);
	UVornicUserQueryManager* Users = Graph->World.GameState->VornicUserQueryManagerInstance;

	// Per net mode and host flags: who the traversal names as host.
	struct FCase
	{
		ENetMode Mode;
		bool bLocalFlag;
		bool bRemoteFlag;
		AVornicController* Host;
	};
	// Without a flag no host is named, on a client or on a listen server. Being the local user is
	// enough only in a standalone scene, as the last case shows with a null host.
	for (const FCase Case : {FCase{NM_Client, false, false, nullptr}, FCase{NM_Client, false, true, Remote},
			 FCase{NM_ListenServer, true, false, Local}, FCase{NM_ListenServer, false, false, nullptr}})
	{
		World->SetNetMode(Case.Mode);
		LocalState->bIsHost = Case.bLocalFlag;
		RemoteState->bIsHost = Case.bRemoteFlag;
		// The host is worked out during a traversal, so each case needs one after its mode and
		// flags are set. The flags must not affect who is known: both users are counted every
		// time.
		Users->TraverseAllUsers();
		EXPECT_EQ(Users->GetHostUser().Get(), Case.Host) << int(Case.Mode) << Case.bLocalFlag << Case.bRemoteFlag;
		EXPECT_EQ(Users->GetAllUsers().Num(), 2);
	}
	// The fixture still uses this world after the test body, so it gets its standalone mode back.
	World->SetNetMode(NM_Standalone);
}

TEST_F(FEventNodesTest, AResponsesUserQueryTargetsTheQuerysMembers)
{
	AVornicController* Local = Graph->World.LocalController;
	ASSERT_NE(Local, nullptr);
	UVornicUserQueryManager* Users = Graph->World.GameState->VornicUserQueryManagerInstance;
	const TSharedRef<FVornicUserQuery> Teachers = TeachersQuery();
	Users->AddQuery(Teachers);
	UVornicDynamicResponseDoThen* Response = Graph->Node<UVornicDynamicResponseDoThen>(EDynamicNodeKind::Response, {{EType::eExecution}}, {{EType::eExecution}});
	Boot();
	const FVornicDynamicDataPtr ByQuery = MakeDynamicData<FUserQueryData>(Teachers->GetEntityGuid());

	// The two flags answer different questions: bUserInput says the value is of a kind that names
	// users, bFound whether anyone was resolved. A query without members gives true and false.
	FVornicTargetedUsers Targets = Response->ResolveTargetedUsers(ByQuery);
	EXPECT_TRUE(Targets.bUserInput);
	EXPECT_FALSE(Targets.bFound);
	Local->SetUserAttribute(TEXT("Role"), TEXT("Teacher"));
	// The earlier result does not follow the query, so the targets are resolved again after the
	// role change.
	Targets = Response->ResolveTargetedUsers(ByQuery);
	EXPECT_TRUE(Targets.bFound);
	EXPECT_EQ(Targets.Controller, Local);
	EXPECT_EQ(Targets.Speaker, Local);
	// A key that names no query targets no one.
	EXPECT_FALSE(Response->ResolveTargetedUsers(MakeDynamicData<FUserQueryData>(FVornicGUID::Generate(UVornicData::MainPackageID))).bFound);
}
