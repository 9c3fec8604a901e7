// The bridge between an in-world web page and the scene: the page's scripts ask it to play a
// sequence, apply a variant or set a scene variable. On the authority the requests run at once;
// a client's requests reach the server's bridge through the player's global relay.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "VornicWebPageBridgeComponent.generated.h"

class AVornicAnimationSequence;
class AVornicSceneState;
class UVornicPackage;

UCLASS()
class VORNICRIZIZIRI_API UVornicWebPageBridgeComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicWebPageBridgeComponent();

	// Sets the scene variable named by its GUID in the main package (or, failing that, by its name,
	// ignoring case) from the text.
	virtual void DoSetVariable(const FString& GuidOrEmpty, const FString& NameOrEmpty, const FString& Value);
	// Applies the main package's scene state that the id names, then the node visibilities that the
	// JSON array holds (objects with "nodeIndex" and "visible", true when absent).
	virtual void DoSetVariant(const FString& RawStateId, const FString& VisibilitiesJson);
	// Plays the main package's sequence named by the id (its GUID, else its name) over its full range
	// from the start.
	virtual void DoPlaySequence(const FString& RawId);

	// Runs a script in the page (bound by the node that shows the page).
	TDelegate<void(const FString&)> ScriptRunner;
	// After loading: takes a snapshot of the scene variables and hands them all to the page.
	void FinalizeLoad();
	// The variables by name as the last snapshot had them.
	const TMap<FString, FString>& GetVariableSnapshot() const { return VariableSnapshot; }

private:
	UVornicPackage* GetMainPackage() const;
	TMap<FString, FString> VariableSnapshot;
};
