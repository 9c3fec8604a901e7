#pragma once

#include "VornicString.h"

namespace Vornic
{

// The base of writers of materials into an outside format. It holds no data; a host derives its
// writer from it and gives the per-material operations of its format. The header and footer of the
// written file do nothing unless the writer gives them.
class CVornicMaterialWriterInterface
{
public:
	virtual ~CVornicMaterialWriterInterface() = default;

	virtual void WriteHeader(CVornicString) {}
	virtual void WriteFooter() {}
};

} // namespace Vornic
