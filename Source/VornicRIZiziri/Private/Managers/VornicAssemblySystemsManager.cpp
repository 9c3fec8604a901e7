/*
 * Supplies six scene node queries that sort nodes by their assembly attributes. A getter passes
 * its name and value tests to Get, which has Build create the query on first use and returns the
 * same shared object from then on. Build also registers the new query with the query manager of
 * the game state, and OwnsQuery tells whether a given query is one of these six.
 */
#include "Managers/VornicAssemblySystemsManager.h"

#include "Data/VornicGUID.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicQueryManager.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Makes a leaf clause that tests one attribute with the verb Is. The value is stored as text,
	// so true and false are strings here and not booleans.
	TSharedPtr<FSceneNodeQueryClause> AttributeIs(const TCHAR* Name, const TCHAR* Value)
	{
		TSharedPtr<FSceneNodeQueryClause> Leaf = MakeShared<FSceneNodeQueryClause>();
		Leaf->NodeType = EQueryClauseNodeType::Leaf;
		Leaf->QueryType = EQueryClauseQueryType::AttributeValue;
		Leaf->ClauseData.Add(TEXT("Name"), FVariant(FString(Name)));
		Leaf->ClauseData.Add(TEXT("Verb"), FVariant(FSceneNodeQueryClause::VerbToEnum(TEXT("Is"))));
		Leaf->ClauseData.Add(TEXT("Value"), FVariant(FString(Value)));
		return Leaf;
	}
}

TSharedPtr<FVornicSceneNodeQuery> UVornicAssemblySystemsManager::Build(TArray<TPair<const TCHAR*, const TCHAR*>> Tests)
{
	TSharedPtr<FSceneNodeQueryClause> Root;
	// A single test becomes the root itself, while several become children of an And node. The
	// pair Assembled=false, CanAssemble=true thus gives an And root with two leaves, and a node
	// has to pass both.
	if (Tests.Num() == 1)
	{
		Root = AttributeIs(Tests[0].Key, Tests[0].Value);
	}
	else
	{
		Root = MakeShared<FSceneNodeQueryClause>();
		Root->NodeType = EQueryClauseNodeType::And;
		for (const TPair<const TCHAR*, const TCHAR*>& Test : Tests)
		{
			Root->Children.Add(AttributeIs(Test.Key, Test.Value));
		}
	}
	TSharedPtr<FVornicSceneNodeQuery> Query = MakeShared<FVornicSceneNodeQuery>();
	Query->SetEntityGuid(FVornicGUID::Generate(0));
	Query->RootClause = Root;
	// The game state is looked for among the outers first, and the world's game state is used only
	// when none of them is one.
	AVornicViewerGameState* GameState = GetTypedOuter<AVornicViewerGameState>();
	if (!GameState && GetWorld())
	{
		GameState = GetWorld()->GetGameState<AVornicViewerGameState>();
	}
	if (GameState && GameState->VornicQueryManagerInstance)
	{
		GameState->VornicQueryManagerInstance->AddQuery(Query);
	}
	return Query;
}

// Member is a reference to the field that caches the query, so the assignment fills that field.
// Tests matter only on the first call, and later calls return the stored query whatever they pass.
TSharedPtr<FVornicSceneNodeQuery> UVornicAssemblySystemsManager::Get(TSharedPtr<FVornicSceneNodeQuery>& Member, TArray<TPair<const TCHAR*, const TCHAR*>> Tests)
{
	if (!Member)
	{
		Member = Build(MoveTemp(Tests));
	}
	return Member;
}

TSharedPtr<FVornicSceneNodeQuery> UVornicAssemblySystemsManager::GetAssembledQuery()
{
	return Get(AssembledQuery, {{TEXT("Assembled"), TEXT("true")}});
}

TSharedPtr<FVornicSceneNodeQuery> UVornicAssemblySystemsManager::GetDisassembledQuery()
{
	return Get(DisassembledQuery, {{TEXT("Disassembled"), TEXT("true")}});
}

TSharedPtr<FVornicSceneNodeQuery> UVornicAssemblySystemsManager::GetCanAssembleQuery()
{
	// Assembled=false keeps nodes that are already assembled out of this query.
	// GetCantAssembleQuery has the same condition, so such nodes appear in neither of the two.
	return Get(CanAssembleQuery, {{TEXT("Assembled"), TEXT("false")}, {TEXT("CanAssemble"), TEXT("true")}});
}

TSharedPtr<FVornicSceneNodeQuery> UVornicAssemblySystemsManager::GetCantAssembleQuery()
{
	return Get(CantAssembleQuery, {{TEXT("Assembled"), TEXT("false")}, {TEXT("CanAssemble"), TEXT("false")}});
}

TSharedPtr<FVornicSceneNodeQuery> UVornicAssemblySystemsManager::GetCanDisassembleQuery()
{
	return Get(CanDisassembleQuery, {{TEXT("Disassembled"), TEXT("false")}, {TEXT("CanDisassemble"), TEXT("true")}});
}

TSharedPtr<FVornicSceneNodeQuery> UVornicAssemblySystemsManager::GetCantDisassembleQuery()
{
	return Get(CantDisassembleQuery, {{TEXT("Disassembled"), TEXT("false")}, {TEXT("CanDisassemble"), TEXT("false")}});
}

bool UVornicAssemblySystemsManager::OwnsQuery(const FVornicSceneNodeQuery* Query) const
{
	// Queries not yet built are null pointers, so without this test a null argument would match
	// one of them and count as owned.
	if (!Query)
	{
		return false;
	}
	for (const TSharedPtr<FVornicSceneNodeQuery>* Member :
		{&AssembledQuery, &DisassembledQuery, &CanAssembleQuery, &CantAssembleQuery, &CanDisassembleQuery, &CantDisassembleQuery})
	{
		// Compares by identity: another query with equal clauses is not owned.
		if (Member->Get() == Query)
		{
			return true;
		}
	}
	return false;
}
