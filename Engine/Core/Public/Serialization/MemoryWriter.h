// Writes into a byte array, growing it as needed.
#pragma once

#include "Serialization/MemoryArchive.h"

class CORE_API FMemoryWriter : public FMemoryArchive
{
public:
	// bSetOffset starts writing at the end of the existing bytes instead of the beginning.
	explicit FMemoryWriter(TArray<uint8>& InBytes, bool bIsPersistent = false, bool bSetOffset = false);
	void Serialize(void* Data, int64 Num) override;
	int64 TotalSize() override { return Bytes.Num(); }
	FString GetArchiveName() const override { return FString(TEXT("FMemoryWriter")); }

private:
	TArray<uint8>& Bytes;
};
