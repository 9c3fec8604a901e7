// The declarative way of building widget trees:
//   SNew(SBorder).Padding(4)[ SNew(STextBlock).Text(Label) ]
//   + SVerticalBox::Slot().AutoHeight()[ ... ]
// Each widget declares its arguments between SLATE_BEGIN_ARGS and SLATE_END_ARGS and a
// Construct(const FArguments&) that reads them. SNew makes the widget (shared), sets the arguments
// every widget has (visibility, tooltip, render transform, ...) and runs Construct.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Attribute.h"
#include "Templates/SharedPointer.h"
#include "Widgets/SNullWidget.h"
#include "Widgets/SWidget.h"

#include <type_traits>

// A named slot's content: the null widget until set.
struct TAlwaysValidWidget
{
	TAlwaysValidWidget() : Widget(SNullWidget::NullWidget) {}
	TSharedRef<SWidget> Widget;
};

// The arguments every widget takes.
struct SLATE_API FSlateBaseNamedArgs
{
	TAttribute<FText> _ToolTipText;
	TSharedPtr<SWidget> _ToolTip;
	TAttribute<TOptional<EMouseCursor::Type>> _Cursor;
	TAttribute<bool> _IsEnabled = true;
	TAttribute<EVisibility> _Visibility = EVisibility::Visible;
	float _RenderOpacity = 1.f;
	TAttribute<TOptional<FSlateRenderTransform>> _RenderTransform;
	TAttribute<FVector2D> _RenderTransformPivot = FVector2D(0.0, 0.0);
	FName _Tag;
	bool _ForceVolatile = false;
	EWidgetClipping _Clipping = EWidgetClipping::Inherit;
	EFlowDirectionPreference _FlowDirectionPreference = EFlowDirectionPreference::Inherit;

	// Hands the common arguments to a widget (SNew does it before Construct).
	void ApplyTo(SWidget& Widget) const;
};

template <typename WidgetType>
struct TSlateBaseNamedArgs : public FSlateBaseNamedArgs
{
	typedef typename WidgetType::FArguments WidgetArgsType;

	WidgetArgsType& ToolTipText(const TAttribute<FText>& InArg) { _ToolTipText = InArg; return Me(); }
	WidgetArgsType& ToolTip(const TSharedPtr<SWidget>& InArg) { _ToolTip = InArg; return Me(); }
	WidgetArgsType& Cursor(const TAttribute<TOptional<EMouseCursor::Type>>& InArg) { _Cursor = InArg; return Me(); }
	WidgetArgsType& IsEnabled(const TAttribute<bool>& InArg) { _IsEnabled = InArg; return Me(); }
	WidgetArgsType& Visibility(const TAttribute<EVisibility>& InArg) { _Visibility = InArg; return Me(); }
	WidgetArgsType& RenderOpacity(float InArg) { _RenderOpacity = InArg; return Me(); }
	WidgetArgsType& RenderTransform(const TAttribute<TOptional<FSlateRenderTransform>>& InArg) { _RenderTransform = InArg; return Me(); }
	WidgetArgsType& RenderTransformPivot(const TAttribute<FVector2D>& InArg) { _RenderTransformPivot = InArg; return Me(); }
	WidgetArgsType& Tag(FName InArg) { _Tag = InArg; return Me(); }
	WidgetArgsType& ForceVolatile(bool InArg) { _ForceVolatile = InArg; return Me(); }
	WidgetArgsType& Clipping(EWidgetClipping InArg) { _Clipping = InArg; return Me(); }
	WidgetArgsType& FlowDirectionPreference(EFlowDirectionPreference InArg) { _FlowDirectionPreference = InArg; return Me(); }

	WidgetArgsType& Me() { return *static_cast<WidgetArgsType*>(this); }
};

template <typename WidgetType>
struct TSlateDecl
{
	template <typename... ArgTypes>
	TSlateDecl(const TCHAR* InType, ArgTypes&&... Args) : Widget(MakeShared<WidgetType>(std::forward<ArgTypes>(Args)...))
	{
		Widget->SetTypeName(FName(InType));
	}
	template <typename ExposeAsWidgetType>
	TSlateDecl&& Expose(TSharedPtr<ExposeAsWidgetType>& OutVarToInit) &&
	{
		OutVarToInit = Widget;
		return MoveTemp(*this);
	}
	template <typename ExposeAsWidgetType>
	TSlateDecl&& Expose(TSharedRef<ExposeAsWidgetType>& OutVarToInit) &&
	{
		OutVarToInit = Widget;
		return MoveTemp(*this);
	}
	template <typename ExposeAsWidgetType>
	TSlateDecl&& Expose(TWeakPtr<ExposeAsWidgetType>& OutVarToInit) &&
	{
		OutVarToInit = Widget;
		return MoveTemp(*this);
	}
	TSharedRef<WidgetType> operator<<=(const typename WidgetType::FArguments& InArgs) &&
	{
		InArgs.ApplyTo(*Widget);
		Widget->Construct(InArgs);
		return Widget;
	}

	TSharedRef<WidgetType> Widget;
};

#define SNew(WidgetType, ...) TSlateDecl<WidgetType>(TEXT(#WidgetType), ##__VA_ARGS__) <<= typename WidgetType::FArguments()
#define SAssignNew(ExposeAs, WidgetType, ...) TSlateDecl<WidgetType>(TEXT(#WidgetType), ##__VA_ARGS__).Expose(ExposeAs) <<= typename WidgetType::FArguments()
#define SArgumentNew(InArgs, WidgetType, ...) TSlateDecl<WidgetType>(TEXT(#WidgetType), ##__VA_ARGS__) <<= InArgs

#define SLATE_BEGIN_ARGS(InWidgetType) \
public: \
	struct FArguments : public TSlateBaseNamedArgs<InWidgetType> \
	{ \
		typedef FArguments WidgetArgsType; \
		typedef InWidgetType WidgetType; \
		FArguments()

#define SLATE_USER_ARGS(InWidgetType) SLATE_BEGIN_ARGS(InWidgetType)

#define SLATE_END_ARGS() \
	};

#define SLATE_ATTRIBUTE(AttrType, AttrName) \
	TAttribute<AttrType> _##AttrName; \
	WidgetArgsType& AttrName(TAttribute<AttrType> InAttribute) \
	{ \
		_##AttrName = MoveTemp(InAttribute); \
		return *this; \
	} \
	template <typename FunctorType> \
	WidgetArgsType& AttrName##_Lambda(FunctorType&& InFunctor) \
	{ \
		_##AttrName = TAttribute<AttrType>::CreateLambda(std::forward<FunctorType>(InFunctor)); \
		return *this; \
	}

#define SLATE_ARGUMENT(ArgType, ArgName) \
	ArgType _##ArgName; \
	WidgetArgsType& ArgName(ArgType InArg) \
	{ \
		_##ArgName = InArg; \
		return *this; \
	}

#define SLATE_STYLE_ARGUMENT(ArgType, ArgName) \
	const ArgType* _##ArgName; \
	WidgetArgsType& ArgName(const ArgType* InArg) \
	{ \
		_##ArgName = InArg; \
		return *this; \
	}

#define SLATE_EVENT(DelegateName, EventName) \
	DelegateName _##EventName; \
	WidgetArgsType& EventName(const DelegateName& InDelegate) \
	{ \
		_##EventName = InDelegate; \
		return *this; \
	} \
	template <typename FunctorType> \
	WidgetArgsType& EventName##_Lambda(FunctorType&& InFunctor) \
	{ \
		_##EventName = DelegateName::CreateLambda(std::forward<FunctorType>(InFunctor)); \
		return *this; \
	} \
	template <typename UserClass, typename MethodType> \
	WidgetArgsType& EventName(UserClass* InUserObject, MethodType InMethod) \
	{ \
		if constexpr (requires { InUserObject->AsShared(); }) \
		{ \
			_##EventName = DelegateName::CreateSP(InUserObject, InMethod); \
		} \
		else \
		{ \
			_##EventName = DelegateName::CreateUObject(InUserObject, InMethod); \
		} \
		return *this; \
	}

#define SLATE_NAMED_SLOT(DeclarationType, SlotName) \
	TAlwaysValidWidget _##SlotName; \
	DeclarationType& SlotName(const TSharedRef<SWidget>& InChild) \
	{ \
		_##SlotName.Widget = InChild; \
		return *this; \
	}

#define SLATE_DEFAULT_SLOT(DeclarationType, SlotName) \
	SLATE_NAMED_SLOT(DeclarationType, SlotName) \
	DeclarationType& operator[](const TSharedRef<SWidget>& InChild) \
	{ \
		_##SlotName.Widget = InChild; \
		return *this; \
	}

#define SLATE_SUPPORTS_SLOT(SlotType) \
	TArray<SlotType*> Slots; \
	WidgetArgsType& operator+(SlotType& SlotToAdd) \
	{ \
		Slots.Add(&SlotToAdd); \
		return *this; \
	}

