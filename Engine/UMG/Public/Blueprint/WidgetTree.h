// UWidgetTree: the widgets of one user widget, from its root down. Widgets made through it belong
// to it (user widgets made through it are owned by the user widget's player).
#pragma once

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "Templates/Function.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "WidgetTree.generated.h"

UCLASS()
class UMG_API UWidgetTree : public UObject
{
	GENERATED_BODY()
public:
	// A new widget of WidgetClass (T's class when none), or null for a missing or abstract class.
	template <typename T = UWidget>
	T* ConstructWidget(TSubclassOf<UWidget> WidgetClass = T::StaticClass(), FName WidgetName = NAME_None)
	{
		return Cast<T>(ConstructWidgetOfClass(WidgetClass.Get(), WidgetName));
	}
	UWidget* ConstructWidgetOfClass(UClass* WidgetClass, FName WidgetName);

	// The widget of that name in this tree (nested user widgets' trees are not entered).
	UWidget* FindWidget(const FName& Name) const;
	template <typename T>
	T* FindWidget(const FName& Name) const
	{
		return Cast<T>(FindWidget(Name));
	}
	// Takes the widget out of its panel, or off the root.
	bool RemoveWidget(UWidget* Widget);
	void GetAllWidgets(TArray<UWidget*>& Widgets) const;
	void ForEachWidget(TFunctionRef<void(UWidget*)> Predicate) const;
	// Every descendant of Parent (panels' children, depth first), Parent itself not included.
	static void GetChildWidgets(UWidget* Parent, TArray<UWidget*>& Widgets);
	static void ForWidgetAndChildren(UWidget* Widget, TFunctionRef<void(UWidget*)> Predicate);

	UPROPERTY()
	UWidget* RootWidget = nullptr;
};
