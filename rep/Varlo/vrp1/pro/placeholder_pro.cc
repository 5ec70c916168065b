namespace Varlo { void pro_placeholder() {} }
