// The headless Slate application: users, focus, pre-processors and the desktop cursor.
#include "Framework/Application/SlateApplication.h"

#include "Framework/Application/IInputProcessor.h"
#include "Input/ICursor.h"
#include "Widgets/SWidget.h"

namespace
{
	class FDesktopCursor final : public ICursor
	{
	public:
		FVector2D GetPosition() const override { return Position; }
		void SetPosition(const int32 X, const int32 Y) override { Position = FVector2D(double(X), double(Y)); }

	private:
		FVector2D Position = FVector2D(0.0, 0.0);
	};

	TUniquePtr<FSlateApplication>& Instance()
	{
		static TUniquePtr<FSlateApplication> App;
		return App;
	}
}

FSlateApplication& FSlateApplication::Create()
{
	if (!Instance())
	{
		Instance().Reset(new FSlateApplication());
	}
	return *Instance();
}

void FSlateApplication::Shutdown()
{
	Instance().Reset();
}

bool FSlateApplication::IsInitialized()
{
	return Instance().IsValid();
}

FSlateApplication& FSlateApplication::Get()
{
	check(Instance().IsValid());
	return *Instance();
}

FSlateApplication::FSlateApplication()
	: PlatformCursor(MakeShared<FDesktopCursor>())
{
	Users.Add(MakeShared<FSlateUser>(0, true));
}

FSlateApplication::~FSlateApplication() = default;

int32 FSlateApplication::RegisterVirtualUser()
{
	const int32 Index = Users.Num();
	Users.Add(MakeShared<FSlateUser>(Index, false));
	return Index;
}

void FSlateApplication::ForEachUser(TFunctionRef<void(FSlateUser&)> InPredicate, bool bIncludeVirtualUsers)
{
	// A copy, so that a predicate that changes focus does not disturb the walk.
	const TArray<TSharedPtr<FSlateUser>> Snapshot = Users;
	for (const TSharedPtr<FSlateUser>& User : Snapshot)
	{
		if (User && (bIncludeVirtualUsers || !User->IsVirtualUser()))
		{
			InPredicate(*User);
		}
	}
}

FSlateUser* FSlateApplication::FindUser(uint32 UserIndex) const
{
	return UserIndex < static_cast<uint32>(Users.Num()) ? Users[static_cast<int32>(UserIndex)].Get() : nullptr;
}

TSharedPtr<SWidget> FSlateApplication::GetUserFocusedWidget(uint32 UserIndex) const
{
	const FSlateUser* User = FindUser(UserIndex);
	return User ? User->GetFocusedWidget() : TSharedPtr<SWidget>();
}

void FSlateApplication::ChangeFocus(FSlateUser& User, const TSharedPtr<SWidget>& NewFocus, EFocusCause Cause)
{
	const TSharedPtr<SWidget> OldFocus = User.GetFocusedWidget();
	if (OldFocus == NewFocus)
	{
		return;
	}
	const FFocusEvent Event(Cause, static_cast<uint32>(User.GetUserIndex()));
	FocusChangingDelegate.Broadcast(Event, FWeakWidgetPath(OldFocus), OldFocus, FWidgetPath(NewFocus), NewFocus);
	User.FocusedWidget = NewFocus;
}

bool FSlateApplication::SetUserFocus(uint32 UserIndex, const TSharedPtr<SWidget>& WidgetToFocus, EFocusCause ReasonFocusIsChanging)
{
	FSlateUser* User = FindUser(UserIndex);
	if (!User)
	{
		return false;
	}
	ChangeFocus(*User, WidgetToFocus, ReasonFocusIsChanging);
	return true;
}

void FSlateApplication::ClearUserFocus(uint32 UserIndex, EFocusCause ReasonFocusIsChanging)
{
	if (FSlateUser* User = FindUser(UserIndex))
	{
		ChangeFocus(*User, TSharedPtr<SWidget>(), ReasonFocusIsChanging);
	}
}

void FSlateApplication::RegisterGameViewport(TSharedRef<SViewport> InViewport)
{
	GameViewportWidget = InViewport;
}

TSharedPtr<SViewport> FSlateApplication::GetGameViewport() const
{
	return GameViewportWidget.Pin();
}

void FSlateApplication::SetUserFocusToGameViewport(uint32 UserIndex, EFocusCause ReasonFocusIsChanging)
{
	const TSharedPtr<SViewport> Viewport = GameViewportWidget.Pin();
	if (Viewport)
	{
		SetUserFocus(UserIndex, Viewport, ReasonFocusIsChanging);
	}
}

bool FSlateApplication::RegisterInputPreProcessor(TSharedPtr<IInputProcessor> InputProcessor, const int32 Index)
{
	if (!InputProcessor || PreProcessors.Contains(InputProcessor))
	{
		return false;
	}
	if (Index == INDEX_NONE || Index >= PreProcessors.Num())
	{
		PreProcessors.Add(InputProcessor);
	}
	else
	{
		PreProcessors.Insert(InputProcessor, FMath::Max(Index, 0));
	}
	return true;
}

void FSlateApplication::UnregisterInputPreProcessor(TSharedPtr<IInputProcessor> InputProcessor)
{
	PreProcessors.Remove(InputProcessor);
}

FVector2D FSlateApplication::GetCursorPos() const
{
	return PlatformCursor->GetPosition();
}

void FSlateApplication::SetCursorPos(const FVector2D& MouseCoordinate)
{
	PlatformCursor->SetPosition(static_cast<int32>(MouseCoordinate.X), static_cast<int32>(MouseCoordinate.Y));
}

void FSlateApplication::Tick(float DeltaTime)
{
	const TArray<TSharedPtr<IInputProcessor>> Snapshot = PreProcessors;
	for (const TSharedPtr<IInputProcessor>& Processor : Snapshot)
	{
		Processor->Tick(DeltaTime, *this, PlatformCursor.ToSharedRef());
	}
}

bool FSlateApplication::ProcessMouseMoveEvent(const FPointerEvent& MouseEvent)
{
	const TArray<TSharedPtr<IInputProcessor>> Snapshot = PreProcessors;
	for (const TSharedPtr<IInputProcessor>& Processor : Snapshot)
	{
		if (Processor->HandleMouseMoveEvent(*this, MouseEvent))
		{
			return true;
		}
	}
	if (!MouseEvent.IsTouchEvent() && MouseEvent.GetUserIndex() == 0)
	{
		SetCursorPos(MouseEvent.GetScreenSpacePosition());
	}
	return false;
}

bool FSlateApplication::ProcessMouseButtonDownEvent(const FPointerEvent& MouseEvent)
{
	const TArray<TSharedPtr<IInputProcessor>> Snapshot = PreProcessors;
	for (const TSharedPtr<IInputProcessor>& Processor : Snapshot)
	{
		if (Processor->HandleMouseButtonDownEvent(*this, MouseEvent))
		{
			return true;
		}
	}
	return false;
}

bool FSlateApplication::ProcessMouseButtonUpEvent(const FPointerEvent& MouseEvent)
{
	const TArray<TSharedPtr<IInputProcessor>> Snapshot = PreProcessors;
	for (const TSharedPtr<IInputProcessor>& Processor : Snapshot)
	{
		if (Processor->HandleMouseButtonUpEvent(*this, MouseEvent))
		{
			return true;
		}
	}
	return false;
}
