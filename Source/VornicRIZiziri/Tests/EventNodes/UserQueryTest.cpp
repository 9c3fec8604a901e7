// User queries: the clause language over a user's name and attributes, and the set of matching users
// that follows attribute changes.
#include "EventNodesWorld.h"

#include "EventsSystems/Dynamic/VornicUserQuery.h"
#include "Managers/VornicUserQueryManager.h"

#include <string>

using namespace VornicEventNodeTests;

namespace
{
	TSharedPtr<FUserQueryClause> UserLeaf(int32 QueryType, const TCHAR* Verb, const FVariant& Value, const TCHAR* Name = nullptr)
	{
		auto Clause = MakeShared<FUserQueryClause>();
		Clause->QueryType = QueryType;
		Clause->ClauseData.Add(TEXT("Verb"), FVariant(FUserQueryClause::VerbToEnum(Verb)));
		Clause->ClauseData.Add(TEXT("Value"), Value);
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
	User->SetUserAttributeInCategory(TEXT("Level"), TEXT("12"), TEXT("Game"));
	User->SetUserAttribute(TEXT("Role"), TEXT("Teacher"));
	struct FCase
	{
		const char* What;
		TSharedPtr<FUserQueryClause> Clause;
		bool bMatches;
	};
	const FCase Cases[] = {
		{"a numeric verb reads a text value as a number", UserLeaf(EQueryClauseQueryType::AttributeValue, TEXT(">"), Str(TEXT("9")), TEXT("Level")), true},
		{"a text verb", UserLeaf(EQueryClauseQueryType::AttributeValue, TEXT("is"), Str(TEXT("teacher")), TEXT("Role")), true},
		{"attribute names in any category", UserLeaf(EQueryClauseQueryType::AttributeName, TEXT("begins with"), Str(TEXT("lev"))), true},
		{"an attribute the user lacks", UserLeaf(EQueryClauseQueryType::AttributeValue, TEXT("is"), Str(TEXT("x")), TEXT("Team")), false},
		{"a leaf without a query type", UserLeaf(EQueryClauseQueryType::None, TEXT("is"), Str(TEXT("x"))), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Clause->EvaluateStatment(User), Case.bMatches) << Case.What;
	}
	EXPECT_FALSE(UserLeaf(EQueryClauseQueryType::Name, TEXT("is"), Str(TEXT("x")))->EvaluateStatment(nullptr));
}

TEST_F(FEventNodesTest, UserQueriesTellUsersJoiningAndLeavingTheirSet)
{
	AVornicController* User = Graph->World.LocalController;
	ASSERT_NE(User, nullptr);
	UVornicUserQueryManager* Users = Graph->World.GameState->VornicUserQueryManagerInstance;
	auto Teachers = MakeShared<FVornicUserQuery>();
	Teachers->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Teachers->RootClause = UserLeaf(EQueryClauseQueryType::AttributeValue, TEXT("is"), Str(TEXT("teacher")), TEXT("Role"));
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
	Users->TraverseAllUsers();
	Users->TraverseAllUsers();
	EXPECT_EQ(Log, "+");
	User->SetUserAttribute(TEXT("Role"), TEXT("Pupil"));
	User->SetUserAttribute(TEXT("Role"), TEXT("Teacher"));
	EXPECT_EQ(Log, "+-+");
	EXPECT_EQ(Teachers->GetMembers(), TArray<AVornicController*>({User}));
}
