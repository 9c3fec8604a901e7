// Settings of the online services kept on an engine object ([/Script/OnlineSubsystemVornic.
// OnlineSubsystemVornicConfig] of the game ini); the session interface reads the class default.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

#include "OnlineSubsystemVornicConfig.generated.h"

UCLASS(Config = Game)
class ONLINESUBSYSTEMVORNIC_API UOnlineSubsystemVornicConfig : public UObject
{
	GENERATED_BODY()

public:
	// Host and port of the game-session registry that a listen server reports to.
	UPROPERTY(Config, EditAnywhere)
	FString ServerAddress = TEXT("127.0.0.1:8081");

	UPROPERTY(Config, EditAnywhere)
	FString AuthorizationTicket;
};
