// The enumerations every widget and controller of the in-scene shell shares.
#pragma once

#include "CoreMinimal.h"
#include "VornicSceneUIEnums.generated.h"

// The tool panel that is open; None means no panel.
UENUM(BlueprintType)
enum class EVornicSceneUITool : uint8
{
	None = 0,
	Catalog = 1,
	Environment = 2,
	Material = 3,
	Notes = 4,
	Search = 5,
};

// The interaction mode picked in the shell; the navigation controller maps it onto the character.
UENUM(BlueprintType)
enum class EVornicSceneUIInteractionMode : uint8
{
	Select = 0,
	SceneBuilding = 1,
	List = 2,
	LargeNavigation = 3,
	Measurement = 4,
	Drawing = 5,
	Capture = 6,
};

// The navigation modes the shell offers.
UENUM(BlueprintType)
enum class EVornicSceneUINavMode : uint8
{
	Walking = 0,
	Flying = 1,
	Explore = 2,
	Mechanical = 3,
};

// The look of the mode dock.
UENUM(BlueprintType)
enum class EVornicSceneUILayout : uint8
{
	Card = 0,
	Inline = 1,
};
