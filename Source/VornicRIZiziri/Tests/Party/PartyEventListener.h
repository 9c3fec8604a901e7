// Records what the party manager's events tell, for the party tests.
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
	void OnPartyEvent(bool bSuccessful) { Told.Add(bSuccessful); }

	TArray<bool> Told;
};
