// A whole document read notation by notation through the streaming reader: what the serializer
// reads a reader that has read something already with, and the reference that the one-pass readers
// are checked against in the tests and the fuzz targets.
#pragma once

#include "Serialization/JsonSerializer.h"

namespace UE::Json::Private
{
	JSON_API bool ReadDocumentStreamed(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonValue>& OutValue, FJsonSerializer::EFlags Flags);
}
