// A player's unique network id as the game framework passes it around (login, player state). It holds
// the id's text and the name of the online service that issued it; empty means "no id".
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "OnlineReplStructs.generated.h"

USTRUCT(BlueprintType)
struct ENGINE_API FUniqueNetIdRepl
{
	GENERATED_BODY()

	FUniqueNetIdRepl() = default;
	explicit FUniqueNetIdRepl(const FString& InId, FName InType = NAME_None) : Id(InId), Type(InType) {}

	bool IsValid() const { return !Id.IsEmpty(); }
	FString ToString() const { return Id; }
	FName GetType() const { return Type; }
	bool operator==(const FUniqueNetIdRepl& O) const { return Id.Equals(O.Id, ESearchCase::CaseSensitive) && Type == O.Type; }
	bool operator!=(const FUniqueNetIdRepl& O) const { return !(*this == O); }
	friend uint32 GetTypeHash(const FUniqueNetIdRepl& V) { return GetTypeHash(V.Id); }

	UPROPERTY()
	FString Id;

	UPROPERTY()
	FName Type;
};
