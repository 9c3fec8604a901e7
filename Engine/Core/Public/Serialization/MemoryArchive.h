// Base of the archives that read or write a block of memory.
#pragma once

#include "Serialization/Archive.h"

class CORE_API FMemoryArchive : public FArchive
{
public:
	int64 Tell() override { return Offset; }
	void Seek(int64 InPos) override { Offset = InPos < 0 ? 0 : InPos; }

protected:
	FMemoryArchive() = default;
	int64 Offset = 0;
};
