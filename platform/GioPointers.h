#pragma once
// Owning handles of GObject instances and GLists of them, so GIO results are
// released however a function returns.
#include <glib-object.h>

#include <memory>

namespace platform {

struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A GList whose items are GObjects the list owns.
struct GObjectListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using GObjectList = std::unique_ptr<GList, GObjectListFree>;

} // namespace platform
