// The actions that open another scene in place of this one, or place an imported model into it,
// from an address.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionMessageComponents.h"
#include "VornicActionSceneLoading.generated.h"

// A click action that acts at the end of an interaction without lighting its node while pressed.
UCLASS()
class VORNICRIZIZIRI_API UVornicActionAddressComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionAddressComponent();

	FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	void CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode) override;

	void SetUrl(const FString& InUrl) { Url = InUrl; }
	FString GetUrl() const { return Url; }

protected:
	virtual void Act(const FInteractionPropagationParamaters& Params) { (void)Params; }

	UPROPERTY()
	FString Url;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionLoadScene : public UVornicActionAddressComponent
{
	GENERATED_BODY()

public:
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionLoadScene>(Outer); }

	// The launch arguments for the address and mode text; empty when the address is refused
	// (quotes or control characters could add launch options of their own).
	static FString LaunchArguments(const FString& Url, bool bVR);

protected:
	void Act(const FInteractionPropagationParamaters& Params) override;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionImportModel : public UVornicActionAddressComponent
{
	GENERATED_BODY()

public:
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionImportModel>(Outer); }

protected:
	void Act(const FInteractionPropagationParamaters& Params) override;
};
