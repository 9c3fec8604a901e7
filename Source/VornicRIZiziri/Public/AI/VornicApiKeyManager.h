// Hands the AI service key to the machines that need it; spawned on the server.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicApiKeyManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicApiKeyManager : public AActor
{
	GENERATED_BODY()
public:
	AVornicApiKeyManager();

};
