// Counts the party manager's events, for the party tests (its events are bound by function name).
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "PartyEventListener.generated.h"

UCLASS()
class UPartyEventListener : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void OnLeft() { ++Left; }
	UFUNCTION()
	void OnMemberJoined() { ++MembersJoined; }
	UFUNCTION()
	void OnPackageReady(bool bSuccessful) { ++PackagesReady; (void)bSuccessful; }

	int32 Left = 0;
	int32 MembersJoined = 0;
	int32 PackagesReady = 0;
};
