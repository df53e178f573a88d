#pragma once
// The kernel's own interface file systems (/proc, /sys and what is mounted
// below it): their "files" are not data. Reading one can block for ever
// (/proc/kmsg, trace_pipe) or never end, so content searches leave them alone.
namespace platform {

// YES when the open descriptor lies on proc, sysfs or one of the kernel
// interface file systems mounted below /sys. NO when fstatfs fails.
bool isOnKernelInterfaceFileSystem(int fd);

} // namespace platform
