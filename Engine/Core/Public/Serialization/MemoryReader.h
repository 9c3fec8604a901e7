// Reads from a byte array; reading past the end sets the error flag and yields zeros.
#pragma once

#include "Serialization/MemoryArchive.h"

class CORE_API FMemoryReader : public FMemoryArchive
{
public:
	explicit FMemoryReader(const TArray<uint8>& InBytes, bool bIsPersistent = false);
	void Serialize(void* Data, int64 Num) override;
	int64 TotalSize() override { return Bytes.Num(); }
	FString GetArchiveName() const override { return FString(TEXT("FMemoryReader")); }

private:
	const TArray<uint8>& Bytes;
};
