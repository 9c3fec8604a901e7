// Drag and drop: the operation a drag carries (FDragDropOperation and its kinds, asked for with
// IsOfType) and the event widgets receive while it is over them (FDragDropEvent). An external
// operation comes from the desktop: files or text dropped on the window.
#pragma once

#include "CoreMinimal.h"
#include "Input/Events.h"
#include "Templates/SharedPointer.h"

class SWidget;

// In a kind of operation: its type name and the kinds it derives from.
#define DRAG_DROP_OPERATOR_TYPE(TYPE, BASE)                                              \
	static FString GetTypeId() { return TEXT(#TYPE); }                                   \
	bool IsOfTypeImpl(const FString& Type) const override                                \
	{                                                                                    \
		return GetTypeId() == Type || BASE::IsOfTypeImpl(Type);                          \
	}

class SLATE_API FDragDropOperation : public TSharedFromThis<FDragDropOperation>
{
public:
	virtual ~FDragDropOperation() = default;
	static FString GetTypeId() { return TEXT("FDragDropOperation"); }
	virtual bool IsOfTypeImpl(const FString& Type) const { return Type == GetTypeId(); }
	template <class T>
	bool IsOfType() const
	{
		return IsOfTypeImpl(T::GetTypeId());
	}
	// Told once the drag ends: dropped on a widget that took it, or not.
	virtual void OnDrop(bool bDropWasHandled, const FPointerEvent& MouseEvent)
	{
		(void)bDropWasHandled;
		(void)MouseEvent;
	}
	// Told as the drag moves.
	virtual void OnDragged(const class FDragDropEvent& DragDropEvent) { (void)DragDropEvent; }
};

// Files or text dragged in from the desktop.
class SLATE_API FExternalDragOperation : public FDragDropOperation
{
public:
	DRAG_DROP_OPERATOR_TYPE(FExternalDragOperation, FDragDropOperation)

	static TSharedRef<FExternalDragOperation> NewText(const FString& InText);
	// The paths in the order the desktop gave them.
	static TSharedRef<FExternalDragOperation> NewFiles(const TArray<FString>& InFileNames);

	bool HasText() const { return bHasText; }
	bool HasFiles() const { return bHasFiles; }
	const FString& GetText() const { return DraggedText; }
	const TArray<FString>& GetFiles() const { return DraggedFileNames; }

private:
	FString DraggedText;
	TArray<FString> DraggedFileNames;
	bool bHasText = false;
	bool bHasFiles = false;
};

// A pointer event that carries the drag's operation.
class FDragDropEvent : public FPointerEvent
{
public:
	FDragDropEvent(const FPointerEvent& InMouseEvent, const TSharedPtr<FDragDropOperation>& InContent) : FPointerEvent(InMouseEvent), Content(InContent) {}

	TSharedPtr<FDragDropOperation> GetOperation() const { return Content; }
	// The operation when it is of kind T, else null.
	template <class T>
	TSharedPtr<T> GetOperationAs() const
	{
		return Content.IsValid() && Content->IsOfType<T>() ? StaticCastSharedPtr<T>(Content) : TSharedPtr<T>();
	}

private:
	TSharedPtr<FDragDropOperation> Content;
};
