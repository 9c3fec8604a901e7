// The reader interface shared by the scene document reader and the 360-image reader. The scene loading
// side sets PackageManager, bIsImportOperation and SceneType, calls Init on the game thread, runs
// ReadAsync on a read thread, and afterwards asks Success and ErrorCode.
#pragma once

#include "CoreMinimal.h"

class FVornicReaderPackageManager;

struct FReaderInitData
{
	FString FilePath;
};

class VORNICRIZIZIRI_API IVornicReader
{
public:
	virtual ~IVornicReader() = default;
	virtual bool Init(const FReaderInitData& InitData) = 0;
	virtual void ReadAsync() = 0;
	virtual bool Success() const { return bSuccess; }

	// Not owned; set before Init.
	FVornicReaderPackageManager* PackageManager = nullptr;
	bool bSuccess = false;
	// 0, or -1 for a document newer than the reader.
	int32 ErrorCode = 0;
	bool bIsImportOperation = false;
	// The viewer's current scene type: 0 3D, 1 360.
	int32 SceneType = 0;
};
