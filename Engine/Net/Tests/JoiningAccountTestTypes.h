// A client game instance signed in with the account its test sets, and a server game mode that
// holds the check of each joining player's account until the test answers it.
#pragma once

#include "CoreMinimal.h"
#include "Engine/GameInstance.h"
#include "GameFramework/GameModeBase.h"
#include "JoiningAccountTestTypes.generated.h"

UCLASS()
class UNetTestSignedInGameInstance : public UGameInstance
{
	GENERATED_BODY()
public:
	bool GetJoiningAccount(const FURL& ServerURL, FString& OutId, FString& OutToken) const override
	{
		(void)ServerURL;
		OutId = Id;
		OutToken = Token;
		return !Id.IsEmpty();
	}

	static inline FString Id;
	static inline FString Token;
};

struct FNetTestAccountClaim
{
	FString Id;
	FString Token;
	TFunction<void(const FUniqueNetIdRepl&)> Answer;
};

UCLASS()
class ANetTestAccountGameMode : public AGameModeBase
{
	GENERATED_BODY()
public:
	void CheckJoiningAccount(const FString& ClaimedId, const FString& Token, TFunction<void(const FUniqueNetIdRepl&)> OnChecked) override
	{
		Claims.Add({ClaimedId, Token, MoveTemp(OnChecked)});
	}

	static inline TArray<FNetTestAccountClaim> Claims;
};
