// Keeps the scene's assembly systems: one shared scene-node query per assembly condition of a node
// ("Assembled", "Disassembled", "CanAssemble" and "CanDisassemble" attributes), made on first
// request and registered with the scene's query manager.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicAssemblySystemsManager.generated.h"

class FVornicSceneNodeQuery;

UCLASS()
class VORNICRIZIZIRI_API UVornicAssemblySystemsManager : public UObject
{
	GENERATED_BODY()

public:
	// Never null; every call returns the same query.
	TSharedPtr<FVornicSceneNodeQuery> GetAssembledQuery();
	TSharedPtr<FVornicSceneNodeQuery> GetDisassembledQuery();
	TSharedPtr<FVornicSceneNodeQuery> GetCanAssembleQuery();
	TSharedPtr<FVornicSceneNodeQuery> GetCantAssembleQuery();
	TSharedPtr<FVornicSceneNodeQuery> GetCanDisassembleQuery();
	TSharedPtr<FVornicSceneNodeQuery> GetCantDisassembleQuery();

	// True when the query is one this manager built at run time (such queries are not saved).
	bool OwnsQuery(const FVornicSceneNodeQuery* Query) const;

private:
	// The query of attribute tests (name, value): one test is the root leaf, more are ANDed in order.
	TSharedPtr<FVornicSceneNodeQuery> Build(TArray<TPair<const TCHAR*, const TCHAR*>> Tests);
	TSharedPtr<FVornicSceneNodeQuery> Get(TSharedPtr<FVornicSceneNodeQuery>& Member, TArray<TPair<const TCHAR*, const TCHAR*>> Tests);

	TSharedPtr<FVornicSceneNodeQuery> AssembledQuery;
	TSharedPtr<FVornicSceneNodeQuery> DisassembledQuery;
	TSharedPtr<FVornicSceneNodeQuery> CanAssembleQuery;
	TSharedPtr<FVornicSceneNodeQuery> CantAssembleQuery;
	TSharedPtr<FVornicSceneNodeQuery> CanDisassembleQuery;
	TSharedPtr<FVornicSceneNodeQuery> CantDisassembleQuery;
};
