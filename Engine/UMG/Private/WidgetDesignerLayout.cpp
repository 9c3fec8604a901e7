/*
 * Turns widget blueprint descriptions into classes and fills user widgets from them. A factory
 * registered at static initialisation hands each description to MakeClass, which checks it, makes
 * a class with its parent's memory layout and keeps the parsed layout in a map under that class.
 * FindForClass gets the layout back for a class or its nearest ancestor that has one. Apply builds
 * the widgets, slots and animations for one user widget and binds its members, relying on the
 * order MakeClass checked: a panel stands before its children.
 */
#include "Blueprint/WidgetDesignerLayout.h"

#include "Animation/WidgetAnimation.h"
#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "Components/PanelSlot.h"
#include "Components/PanelWidget.h"
#include "Engine/ContentRegistry.h"
#include "Misc/Paths.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogWidgetDesigner, Log, All);

namespace
{
	// Layouts beyond these sizes are refused (a description that large is a fault).
	constexpr int32 MaxWidgets = 4096;
	constexpr int32 MaxKeys = 4096;

	// A function's static is built at first use, whatever the order of static initialisation.
	// Nothing here takes an entry out, and layouts live on the heap, so the raw pointer from
	// FindForClass stays good as the map grows.
	TMap<const UClass*, TSharedPtr<FWidgetDesignerLayout>>& Layouts()
	{
		static TMap<const UClass*, TSharedPtr<FWidgetDesignerLayout>> Map;
		return Map;
	}

	struct FRegisterFactory
	{
		FRegisterFactory()
		{
			FContentRegistry::Get().RegisterAssetFactory(TEXT("WidgetBlueprint"), [](const FContentAssetDescription& D) -> UObject* {
				return FWidgetDesignerLayout::MakeClass(D);
			});
		}
	};
	FRegisterFactory GRegisterFactory;

	// "Track = Widget, Property, 0:0, 0.5:1" -> a track; false for a bad one.
	bool ParseTrack(const FString& Text, FWidgetDesignerLayout::FTrackEntry& Out)
	{
		TArray<FString> Parts;
		// Empty parts are kept so that positions hold: ", Angle, 0:0, 0.5:90" has an empty first
		// part (the user widget itself), then Angle and two keys. Three parts at least means one
		// key at least; a trailing comma makes a bad track, as its empty part has no colon.
		Text.ParseIntoArray(Parts, TEXT(","), false);
		if (Parts.Num() < 3 || Parts.Num() - 2 > MaxKeys)
		{
			return false;
		}
		const FString Widget = Parts[0].TrimStartAndEnd();
		Out.Widget = Widget.IsEmpty() ? NAME_None : FName(*Widget);
		Out.Property = FName(*Parts[1].TrimStartAndEnd());
		if (!UWidgetAnimation::IsAnimatableProperty(Out.Property))
		{
			return false;
		}
		for (int32 i = 2; i < Parts.Num(); ++i)
		{
			FString TimeText;
			FString ValueText;
			float Time = 0.f;
			float Value = 0.f;
			if (!Parts[i].TrimStartAndEnd().Split(TEXT(":"), &TimeText, &ValueText) || !LexTryParseString(Time, *TimeText.TrimStartAndEnd())
				|| !LexTryParseString(Value, *ValueText.TrimStartAndEnd()) || !FMath::IsFinite(Time) || !FMath::IsFinite(Value) || Time < 0.f)
			{
				return false;
			}
			Out.Keys.Add(TPair<float, float>(Time, Value));
		}
		return true;
	}

	// Sets properties from text by name. One that is unknown or does not parse is logged and
	// passed over, and the rest are still set.
	bool ImportProperties(UObject* Target, const TArray<TPair<FString, FString>>& Properties, const FString& Path, const TCHAR* What)
	{
		bool bAll = true;
		for (const TPair<FString, FString>& P : Properties)
		{
			FProperty* Property = Target->GetClass()->FindPropertyByName(FName(*P.Key));
			if (Property == nullptr || Property->ImportText_InContainer(*P.Value, Target, Target, 0) == nullptr)
			{
				UE_LOG(LogWidgetDesigner, Warning, TEXT("%s: %s %s of %s could not be set to \"%s\""), *Path, What, *P.Key, *Target->GetName(), *P.Value);
				bAll = false;
			}
		}
		return bAll;
	}
}

// The nearest class wins and layouts are not merged: if Base_C and its child Menu_C both have one,
// Menu_C gets its own alone. Null when no class in the chain has one.
const FWidgetDesignerLayout* FWidgetDesignerLayout::FindForClass(const UClass* Class)
{
	for (const UClass* C = Class; C != nullptr; C = C->GetSuperClass())
	{
		if (const TSharedPtr<FWidgetDesignerLayout>* Found = Layouts().Find(C))
		{
			return Found->Get();
		}
	}
	return nullptr;
}

// The description is checked before the class is made, so a refused one leaves neither a class nor
// a map entry; one bad widget or track refuses it all. Property values are not checked: they stay
// text until Apply parses them.
UClass* FWidgetDesignerLayout::MakeClass(const FContentAssetDescription& Description)
{
	const FString& Path = Description.Path;
	UClass* Parent = FContentRegistry::Get().ResolveClass(Description.Root.Get(TEXT("ParentClass")));
	if (Parent == nullptr || !Parent->IsChildOf(UUserWidget::StaticClass()))
	{
		UE_LOG(LogWidgetDesigner, Warning, TEXT("%s: the parent class is missing or not a user widget"), *Path);
		return nullptr;
	}
	TSharedPtr<FWidgetDesignerLayout> Layout = MakeShared<FWidgetDesignerLayout>();
	Layout->Path = Path;
	TSet<FName> Names;
	TSet<FName> Panels;
	bool bHasRoot = false;
	const TArray<const FContentSection*> WidgetSections = Description.GetSections(TEXT("Widget"));
	if (WidgetSections.Num() > MaxWidgets)
	{
		UE_LOG(LogWidgetDesigner, Warning, TEXT("%s: more than %d widgets"), *Path, MaxWidgets);
		return nullptr;
	}
	for (const FContentSection* Section : WidgetSections)
	{
		FWidgetEntry Entry;
		Entry.Name = FName(*Section->Get(TEXT("Name")));
		Entry.Class = FContentRegistry::Get().ResolveClass(Section->Get(TEXT("Class")));
		const FString ParentName = Section->Get(TEXT("Parent"));
		Entry.Parent = ParentName.IsEmpty() ? NAME_None : FName(*ParentName);
		if (Entry.Name == NAME_None || Names.Contains(Entry.Name))
		{
			UE_LOG(LogWidgetDesigner, Warning, TEXT("%s: a widget without a name, or a name used twice (%s)"), *Path, *Entry.Name.ToString());
			return nullptr;
		}
		if (Entry.Class == nullptr || !Entry.Class->IsChildOf(UWidget::StaticClass()) || Entry.Class->HasAnyClassFlags(CLASS_Abstract))
		{
			UE_LOG(LogWidgetDesigner, Warning, TEXT("%s: widget %s has no widget class (%s)"), *Path, *Entry.Name.ToString(), *Section->Get(TEXT("Class")));
			return nullptr;
		}
		// Without a parent a widget is the root, and a second root fails; otherwise the parent
		// must already be in Panels. Canvas (no parent) then Title (parent Canvas) passes; the
		// reverse order fails at Title. So Apply can build in one pass and meets no cycles.
		if (Entry.Parent == NAME_None ? bHasRoot : !Panels.Contains(Entry.Parent))
		{
			UE_LOG(LogWidgetDesigner, Warning, TEXT("%s: widget %s needs a panel named before it as its parent (one root only)"), *Path, *Entry.Name.ToString());
			return nullptr;
		}
		bHasRoot |= Entry.Parent == NAME_None;
		for (const TPair<FString, FString>& Pair : Section->Entries)
		{
			if (Pair.Key.StartsWith(TEXT("Property."), ESearchCase::IgnoreCase))
			{
				// 9 is the length of "Property." and 5 that of "Slot.", so "Property.Text" is kept
				// as "Text".
				Entry.Properties.Add(TPair<FString, FString>(Pair.Key.Mid(9), Pair.Value));
			}
			else if (Pair.Key.StartsWith(TEXT("Slot."), ESearchCase::IgnoreCase))
			{
				Entry.SlotProperties.Add(TPair<FString, FString>(Pair.Key.Mid(5), Pair.Value));
			}
		}
		Names.Add(Entry.Name);
		if (Entry.Class->IsChildOf(UPanelWidget::StaticClass()))
		{
			Panels.Add(Entry.Name);
		}
		Layout->Widgets.Add(MoveTemp(Entry));
	}
	for (const FContentSection* Section : Description.GetSections(TEXT("Animation")))
	{
		FAnimationEntry Animation;
		Animation.Name = FName(*Section->Get(TEXT("Name")));
		double Length = 0.0;
		Section->GetNumber(TEXT("Length"), Length);
		Animation.Length = FMath::IsFinite(Length) ? float(FMath::Max(0.0, Length)) : 0.f;
		for (const FString& TrackText : Section->FindAll(TEXT("Track")))
		{
			FTrackEntry Track;
			if (!ParseTrack(TrackText, Track))
			{
				UE_LOG(LogWidgetDesigner, Warning, TEXT("%s: animation %s has a bad track \"%s\""), *Path, *Animation.Name.ToString(), *TrackText);
				return nullptr;
			}
			Animation.Tracks.Add(MoveTemp(Track));
		}
		if (Animation.Name == NAME_None)
		{
			UE_LOG(LogWidgetDesigner, Warning, TEXT("%s: an animation without a name"), *Path);
			return nullptr;
		}
		Layout->Animations.Add(MoveTemp(Animation));
	}

	// The class: the parent's layout and constructor, with the layout of its own.
	const FString AssetName = FPaths::GetBaseFilename(Path);
	const FString ClassName = AssetName + TEXT("_C");
	// The new class adds no members, so the parent's size, alignment and constructor serve it
	// unchanged. The abstract flag is taken off so that an abstract parent still gives a class
	// that can be instantiated.
	UE::CoreUObject::Private::FClassParams Params{*ClassName, *Path, nullptr, SIZE_T(Parent->GetPropertiesSize()), SIZE_T(Parent->ClassAlignment),
		Parent->ClassConstructor, EClassFlags(Parent->GetClassFlags() & ~CLASS_Abstract), nullptr, nullptr, nullptr, 0, {}};
	UClass* Class = UE::CoreUObject::Private::ConstructClass(Params);
	if (Class == nullptr)
	{
		return nullptr;
	}
	// FindForClass climbs this link, and Apply's search for members reaches the parent's through
	// it.
	Class->SuperStruct = Parent;
	Layouts().Add(Class, Layout);
	UE_LOG(LogWidgetDesigner, Log, TEXT("Designer layout %s: %d widgets, %d animations"), *Path, Layout->Widgets.Num(), Layout->Animations.Num());
	return Class;
}

// Only reads the layout, so one layout serves many user widgets, each with its own widgets and
// animations. Members are bound last, when all they may name has been made.
void FWidgetDesignerLayout::Apply(const FWidgetDesignerLayout& Layout, UUserWidget& Widget)
{
	UWidgetTree* Tree = Widget.WidgetTree;
	if (Tree == nullptr)
	{
		return;
	}
	TMap<FName, UWidget*> Made;
	for (const FWidgetEntry& Entry : Layout.Widgets)
	{
		UWidget* Child = Tree->ConstructWidgetOfClass(Entry.Class, Entry.Name);
		if (Child == nullptr)
		{
			continue;
		}
		ImportProperties(Child, Entry.Properties, Layout.Path, TEXT("property"));
		Child->SynchronizeProperties();
		Made.Add(Entry.Name, Child);
		if (Entry.Parent == NAME_None)
		{
			Tree->RootWidget = Child;
		}
		else if (UPanelWidget* Panel = Cast<UPanelWidget>(Made.FindRef(Entry.Parent)))
		{
			// The slot exists only once the panel has taken the child, so slot properties wait
			// until here.
			if (UPanelSlot* Slot = Panel->AddChild(Child))
			{
				ImportProperties(Slot, Entry.SlotProperties, Layout.Path, TEXT("slot property"));
				Slot->SynchronizeProperties();
			}
		}
	}
	TMap<FName, UWidgetAnimation*> Animations;
	for (const FAnimationEntry& Entry : Layout.Animations)
	{
		UWidgetAnimation* Animation = NewObject<UWidgetAnimation>(&Widget, Entry.Name);
		Animation->Length = Entry.Length;
		for (const FTrackEntry& TrackEntry : Entry.Tracks)
		{
			FWidgetAnimationTrack& Track = Animation->Tracks.AddDefaulted_GetRef();
			Track.WidgetName = TrackEntry.Widget;
			Track.Property = TrackEntry.Property;
			for (const TPair<float, float>& Key : TrackEntry.Keys)
			{
				Track.Curve.AddKey(Key.Key, Key.Value);
			}
		}
		Animations.Add(Entry.Name, Animation);
	}
	// Members marked to be bound take the widgets and animations of their names.
	for (TFieldIterator<FProperty> It(Widget.GetClass()); It; ++It)
	{
		FObjectPropertyBase* Member = CastField<FObjectPropertyBase>(*It);
		if (Member == nullptr)
		{
			continue;
		}
		const bool bWidget = Member->HasMetaData(TEXT("BindWidget")) || Member->HasMetaData(TEXT("BindWidgetOptional"));
		// A member of an animation class counts even without a mark. Only the two required marks
		// lead to the warning below, so an unmarked one with no animation of its name is left as
		// it was in silence.
		const bool bAnimation = Member->HasMetaData(TEXT("BindWidgetAnim")) || Member->HasMetaData(TEXT("BindWidgetAnimOptional"))
			|| (Member->GetPropertyClass() && Member->GetPropertyClass()->IsChildOf(UWidgetAnimation::StaticClass()));
		UObject* Found = nullptr;
		if (bWidget)
		{
			Found = Made.FindRef(Member->GetFName());
		}
		else if (bAnimation)
		{
			Found = Animations.FindRef(Member->GetFName());
		}
		else
		{
			continue;
		}
		// The type is checked before the store: a button member named Title is left alone when the
		// widget Title is a text.
		if (Found != nullptr && Member->GetPropertyClass() && Found->IsA(Member->GetPropertyClass()))
		{
			Member->SetObjectPropertyValue_InContainer(&Widget, Found);
		}
		else if (Member->HasMetaData(TEXT("BindWidget")) || Member->HasMetaData(TEXT("BindWidgetAnim")))
		{
			UE_LOG(LogWidgetDesigner, Warning, TEXT("%s: %s has no %s named %s of its type"), *Layout.Path, *Widget.GetClass()->GetName(),
				bWidget ? TEXT("widget") : TEXT("animation"), *Member->GetName());
		}
	}
}
