// Designer layouts: user-widget classes described in the content folder (type WidgetBlueprint) by a
// native parent class, a tree of named widgets with their properties and slot properties, and
// animations. Loading such a description makes a class of its own ("/Game/X/WBP_A.WBP_A_C"), a child
// of the parent; widgets of that class build the tree when they are initialised.
//
// Type = WidgetBlueprint
// ParentClass = /Script/Module.NativeWidget   (a user widget class)
// [Widget]      Name, Class (a widget class: TextBlock, /Script/UMG.Button, ...), Parent (the
//               name of a panel above; empty: the root, one only), Property.<Name> and
//               Slot.<Name> (reflected properties of the widget and of its slot, in text form)
// [Animation]   Name, Length (seconds; 0: up to the last key), and Track = <widget>, <property>,
//               <time>:<value>, ... (one per line; properties as FWidgetAnimationTrack names)
#pragma once

#include "CoreMinimal.h"

class UClass;
class UUserWidget;
struct FContentAssetDescription;

struct UMG_API FWidgetDesignerLayout
{
	struct FWidgetEntry
	{
		FName Name;
		UClass* Class = nullptr;
		FName Parent;
		TArray<TPair<FString, FString>> Properties;
		TArray<TPair<FString, FString>> SlotProperties;
	};
	struct FTrackEntry
	{
		FName Widget;
		FName Property;
		TArray<TPair<float, float>> Keys;
	};
	struct FAnimationEntry
	{
		FName Name;
		float Length = 0.f;
		TArray<FTrackEntry> Tracks;
	};

	FString Path;
	TArray<FWidgetEntry> Widgets;
	TArray<FAnimationEntry> Animations;

	// The layout of the class or of the nearest class above it that has one (null: none).
	static const FWidgetDesignerLayout* FindForClass(const UClass* Class);
	// Builds the layout's tree, animations and bound members into a widget being initialised.
	static void Apply(const FWidgetDesignerLayout& Layout, UUserWidget& Widget);
	// Parses a description into a layout and makes its class; null (one log line) for a missing or
	// wrong parent class, an unknown widget class, a parent that is not a panel named before, two
	// roots, or a bad track.
	static UClass* MakeClass(const FContentAssetDescription& Description);
};
