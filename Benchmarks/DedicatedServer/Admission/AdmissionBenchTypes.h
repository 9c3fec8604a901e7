// A viewer's game instance for the admission benchmark: signed in with an account of its own (its
// object's name), whose token the benchmark's account check confirms.
#pragma once

#include "CoreMinimal.h"
#include "Engine/GameInstance.h"
#include "AdmissionBenchTypes.generated.h"

UCLASS()
class UAdmissionBenchSignedInInstance : public UGameInstance
{
	GENERATED_BODY()
public:
	bool GetJoiningAccount(const FURL& ServerURL, bool bServerAsks, FString& OutId, FString& OutToken) const override
	{
		(void)ServerURL;
		(void)bServerAsks;
		OutId = GetName();
		OutToken = TEXT("ticket-") + OutId;
		return true;
	}
};
