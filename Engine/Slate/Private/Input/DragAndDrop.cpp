#include "Input/DragAndDrop.h"

TSharedRef<FExternalDragOperation> FExternalDragOperation::NewText(const FString& InText)
{
	TSharedRef<FExternalDragOperation> Operation = MakeShared<FExternalDragOperation>();
	Operation->DraggedText = InText;
	Operation->bHasText = true;
	return Operation;
}

TSharedRef<FExternalDragOperation> FExternalDragOperation::NewFiles(const TArray<FString>& InFileNames)
{
	TSharedRef<FExternalDragOperation> Operation = MakeShared<FExternalDragOperation>();
	Operation->DraggedFileNames = InFileNames;
	Operation->bHasFiles = true;
	return Operation;
}
