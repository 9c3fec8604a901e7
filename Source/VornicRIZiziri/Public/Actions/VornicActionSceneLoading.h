// The actions that open another scene in place of this one, or import a model into it, from an
// address.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "VornicActionSceneLoading.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicActionLoadScene : public UActorComponent
{
	GENERATED_BODY()

public:
	void SetUrl(const FString& InUrl) { Url = InUrl; }
	const FString& GetUrl() const { return Url; }

private:
	UPROPERTY()
	FString Url;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionImportModel : public UActorComponent
{
	GENERATED_BODY()

public:
	void SetUrl(const FString& InUrl) { Url = InUrl; }
	const FString& GetUrl() const { return Url; }

private:
	UPROPERTY()
	FString Url;
};
