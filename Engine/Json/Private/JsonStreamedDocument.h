// A whole document read notation by notation through the streaming reader: what the serializer
// falls back to when its one-pass reading refuses a text (so that the reader says why), and the
// reference that the one-pass readers are checked against in the tests and the fuzz targets.
#pragma once

#include "Serialization/JsonSerializer.h"

namespace UE::Json::Private
{
	JSON_API bool ReadDocumentStreamed(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonValue>& OutValue, FJsonSerializer::EFlags Flags);
}
