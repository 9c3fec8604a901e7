// The desktop user's character: walks with mouse and keyboard and shows a virtual hand while it
// holds or points at things.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCommonCharacter.h"
#include "VornicDesktopCharacter.generated.h"

class AVornicDesktopCharacter;

// The character and whether its virtual hand is shown now.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicHandVisibility, AVornicDesktopCharacter*, bool);

UCLASS()
class VORNICRIZIZIRI_API AVornicDesktopCharacter : public AVornicCommonCharacter
{
	GENERATED_BODY()

public:
	bool HandShown() const { return bHandShown; }
	// Shows or hides the virtual hand; the hand-visibility event hears of a change.
	void SetHandShown(bool bShown);
	FVornicHandVisibility OnHandVisibilityChanged;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	// Explore mode: the mouse cursor stays on screen and the view turns only while explore-look is held.
	void SetExploreMode(bool bExplore);
	bool IsExploreMode() const { return bExploreMode; }
	void SetExploreLookHeld(bool bHeld) { bExploreLookHeld = bHeld; }
	bool IsMouseCursorEnabled() const override { return bMouseCursorEnabled; }
	bool IsExploreLookHeld() const override { return bExploreLookHeld; }
	// Shows or hides the mouse cursor; a shown cursor stops mouse look.
	void ToggleMouse(bool bShow);

	// On a ladder: forward input climbs along the character's up vector instead of walking.
	UPROPERTY(Replicated)
	bool bOnLadder = false;
	// With bOnLadder, forward input may step forward off the top of the ladder.
	UPROPERTY(Replicated)
	bool bLadderForward = false;

private:
	bool bHandShown = false;
	bool bMouseCursorEnabled = false;
	bool bExploreMode = false;
	bool bExploreLookHeld = false;
};
