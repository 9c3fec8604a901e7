// SWidget: a node of a headless widget tree. Each widget knows its parent weakly, so a tree can be
// walked upwards; SWindow is a tree's root (the window a widget component draws into, for example).
#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

class ENGINE_API SWidget : public TSharedFromThis<SWidget>
{
public:
	SWidget() = default;
	virtual ~SWidget() = default;
	SWidget(const SWidget&) = delete;
	SWidget& operator=(const SWidget&) = delete;

	void AssignParentWidget(TSharedPtr<SWidget> InParent) { ParentWidgetPtr = InParent; }
	bool ConditionallyDetatchParentWidget(SWidget* InExpectedParent)
	{
		if (ParentWidgetPtr.Pin().Get() == InExpectedParent)
		{
			ParentWidgetPtr.Reset();
			return true;
		}
		return false;
	}
	TSharedPtr<SWidget> GetParentWidget() const { return ParentWidgetPtr.Pin(); }
	bool IsParentValid() const { return ParentWidgetPtr.IsValid(); }

	// A name for logs and tests.
	FString Tag;

private:
	TWeakPtr<SWidget> ParentWidgetPtr;
};

class ENGINE_API SWindow : public SWidget
{
};

// The game viewport's widget: where the keyboard goes when nothing else holds it.
class ENGINE_API SViewport : public SWidget
{
};
