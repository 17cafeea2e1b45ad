#pragma once
// Ownership of GLib objects, strings and errors.

#include <memory>

#include <glib-object.h>

namespace nimbradock::shell::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const noexcept
    {
        if (object)
            g_object_unref(object);
    }
};

template<typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller owns (a `_new` result).
template<typename T> GObjectPtr<T> adopt(T* object)
{
    return GObjectPtr<T>(object);
}

struct GFree {
    void operator()(gpointer memory) const noexcept { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
    void operator()(GError* error) const noexcept
    {
        if (error)
            g_error_free(error);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

} // namespace nimbradock::shell::gtk
